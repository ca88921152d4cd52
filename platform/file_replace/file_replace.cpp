#include "platform/file_replace/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_replace/file_attributes.h"
#include "platform/file_replace/link_rule.h"
#include "platform/file_replace/work_file.h"

namespace velt::platform::file_replace {

namespace fs = std::filesystem;

namespace {

// What is at file, a link not followed: 0 with info for a file (of any kind); ENOENT when
// nothing is there or a link is (a dangling one, which the new file replaces); another errno
// value when it cannot be told.
int lookAt(const fs::path& file, struct stat& info) {
    if (lstat(file.c_str(), &info) != 0) return errno;
    return S_ISLNK(info.st_mode) ? ENOENT : 0;
}

// The refusal for what lookAt found.
int refusalOf(const fs::path& file, int looked, const struct stat& info) {
    if (looked != 0) return looked == ENOENT ? 0 : looked;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EPERM;
    // The rename needs only the folder; a file its user made read-only stays protected all the
    // same, as it would from a program that opens it for writing.
    if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// The owner and group of the replaced file, as far as the running user may give them: root
// gives both; another user keeps the file as its own and may give it a group it belongs to.
void takeOwnerOf(const struct stat& replaced, int descriptor) {
    struct stat mine {};
    if (fstat(descriptor, &mine) != 0) return;
    if (mine.st_uid == replaced.st_uid && mine.st_gid == replaced.st_gid) return;
    if (fchown(descriptor, replaced.st_uid, replaced.st_gid) == 0) return;
    if (mine.st_gid != replaced.st_gid) (void)fchown(descriptor, uid_t(-1), replaced.st_gid);
}

// Flushes the file open as descriptor to the disk: 0 or the errno value. A write-back error
// that a file system reports only when a descriptor is closed (as network file systems do)
// shows at the close of a duplicate, which leaves the descriptor, and its lock, open.
int flushFile(int descriptor) {
    if (fsync(descriptor) != 0 && errno != EINVAL) return errno;
    const int duplicate = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) return errno;
    if (close(duplicate) != 0 && errno != EINTR) return errno;
    return 0;
}

// Flushes the folder of file, so that the rename outlasts a power cut: 0 or the errno value. A
// folder the user may write but not read cannot be opened to be flushed, and a file system that
// cannot flush a folder (EINVAL) has nothing to flush.
int flushFolder(const fs::path& file) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno == EACCES ? 0 : errno;
    const int error = fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    close(descriptor);
    return error;
}

// The refusal for what is at file, its links already followed.
int refusalAt(const fs::path& file) {
    struct stat info {};
    return refusalOf(file, lookAt(file, info), info);
}

}  // namespace

fs::path ReplacedFile(const fs::path& path) {
    return ResolveLinks(path).file;
}

int ReplaceRefusal(const fs::path& file) {
    const ResolvedFile resolved = ResolveLinks(file);
    return resolved.refusal != 0 ? resolved.refusal : refusalAt(resolved.file);
}

void TakeModeOf(const fs::path& file, int descriptor) {
    struct stat info {};
    if (lookAt(file, info) == 0 && S_ISREG(info.st_mode))
        (void)fchmod(descriptor, ReplacingMode(file, info, false));
}

Placement PlaceWorkingFile(int descriptor, const fs::path& workPath, const fs::path& file) {
    // Only the file open as descriptor is ever put in place, not what else took its name.
    if (!NamesOpenFile(workPath, descriptor)) return {Placement::Failed, ENOENT};

    // The name may have become a link since the save began: one that may not be followed, or
    // one to another file, is not replaced.
    const ResolvedFile now = ResolveLinks(file);
    if (now.refusal != 0) return {Placement::Refused, now.refusal};
    if (now.file != file) return {Placement::Refused, EACCES};
    struct stat replaced {};
    const int looked = lookAt(file, replaced);
    if (const int refusal = refusalOf(file, looked, replaced)) return {Placement::Refused, refusal};
    if (looked == 0) {
        takeOwnerOf(replaced, descriptor);
        const bool listKept = CopyAttributes(file, descriptor);
        // After the owner: a change of owner clears the set-id bits.
        (void)fchmod(descriptor, ReplacingMode(file, replaced, listKept));
    }
    if (const int error = flushFile(descriptor)) return {Placement::Failed, error};
    if (std::rename(workPath.c_str(), file.c_str()) != 0) return {Placement::Failed, errno};
    if (const int error = flushFolder(file)) return {Placement::Failed, error, true};
    return {Placement::Placed, 0};
}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::fail(int error) {
    error_ = error;
    discard();
    return false;
}

void FileReplacement::discard() {
    if (descriptor_ < 0) return;
    // Removed only while the name is still the working file's own.
    if (NamesOpenFile(work_, descriptor_)) unlink(work_.c_str());
    close(descriptor_);
    descriptor_ = -1;
}

bool FileReplacement::begin(const fs::path& path) {
    discard();
    error_ = 0;
    placed_ = false;
    const ResolvedFile resolved = ResolveLinks(path);
    file_ = resolved.file;
    if (resolved.refusal != 0) return fail(resolved.refusal);
    if (const int refusal = refusalAt(file_)) return fail(refusal);
    descriptor_ = CreateWorkFile(file_, kSaveTag, work_);
    if (descriptor_ < 0) return fail(errno);
    TakeModeOf(file_, descriptor_);
    // Ours is locked by now, so the clean-up passes over it.
    RemoveStaleWorkFiles(file_, kSaveTag);
    return true;
}

bool FileReplacement::write(std::string_view bytes) {
    if (descriptor_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    while (!bytes.empty()) {
        const ssize_t put = ::write(descriptor_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail(put < 0 ? errno : ENOSPC);
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

bool FileReplacement::commit() {
    if (descriptor_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    const Placement placed = PlaceWorkingFile(descriptor_, work_, file_);
    placed_ = placed.result == Placement::Placed || placed.contentPlaced;
    if (placed.result != Placement::Placed) return fail(placed.error);
    close(descriptor_);
    descriptor_ = -1;
    return true;
}

bool ReplaceFileContent(const fs::path& path, std::string_view content, int& error, bool& placed) {
    FileReplacement replacement;
    const bool done = replacement.begin(path) && replacement.write(content) && replacement.commit();
    error = done ? 0 : replacement.error();
    placed = replacement.placed();
    return done;
}

bool ReplaceFileContent(const fs::path& path, std::string_view content, int& error) {
    bool placed = false;
    return ReplaceFileContent(path, content, error, placed);
}

}  // namespace velt::platform::file_replace
