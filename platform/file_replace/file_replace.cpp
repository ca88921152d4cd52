#include "platform/file_replace/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace velt::platform::file_replace {

namespace fs = std::filesystem;

namespace {

// The refusal for a file found by stat (errno of a failed stat when found is false).
int refusalOf(const fs::path& file, bool found, const struct stat& info) {
    if (!found) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EPERM;
    // The rename needs only the folder; a file its user made read-only stays protected all the
    // same, as it would from a program that opens it for writing.
    if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

}  // namespace

fs::path ReplacedFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)) && fs::is_regular_file(path, ec)) {
        fs::path named = fs::canonical(path, ec);
        if (!ec) return named;
    }
    return path;
}

int ReplaceRefusal(const fs::path& file) {
    struct stat info {};
    const bool found = stat(file.c_str(), &info) == 0;
    return refusalOf(file, found, info);
}

void TakeModeOf(const fs::path& file, int descriptor) {
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        (void)fchmod(descriptor, info.st_mode & 0777);
}

Placement PlaceWorkingFile(int descriptor, const fs::path& workPath, const fs::path& file) {
    // Only the file open as descriptor is ever put in place, not what else took its name.
    struct stat named {};
    struct stat open {};
    if (lstat(workPath.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        fstat(descriptor, &open) != 0 || !sameFile(named, open))
        return {Placement::Failed, ENOENT};

    struct stat replaced {};
    const bool found = stat(file.c_str(), &replaced) == 0;
    if (const int refusal = refusalOf(file, found, replaced)) return {Placement::Refused, refusal};
    if (found) {
        takeOwnerOf(replaced, descriptor);
        // After the owner: a change of owner clears the set-id bits.
        (void)fchmod(descriptor, replaced.st_mode & 0777);
    }
    if (std::rename(workPath.c_str(), file.c_str()) != 0) return {Placement::Failed, errno};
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
    struct stat named {};
    struct stat open {};
    if (lstat(work_.c_str(), &named) == 0 && fstat(descriptor_, &open) == 0 &&
        sameFile(named, open))
        unlink(work_.c_str());
    close(descriptor_);
    descriptor_ = -1;
}

bool FileReplacement::begin(const fs::path& path) {
    discard();
    error_ = 0;
    file_ = ReplacedFile(path);
    if (const int refusal = ReplaceRefusal(file_)) return fail(refusal);
    work_ = file_;
    work_ += ".~" + std::to_string(getpid());
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A new file gets 0666 narrowed by the umask, as any other.
        descriptor_ =
            ::open(work_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) break;
        const int error = errno;
        // A file of this name left by an earlier process of the same id (one that was killed
        // while saving) is taken over; anything else under the name is left alone.
        struct stat left {};
        if (error != EEXIST || attempt > 0 || lstat(work_.c_str(), &left) != 0 ||
            !S_ISREG(left.st_mode) || left.st_uid != geteuid() || unlink(work_.c_str()) != 0)
            return fail(error);
    }
    TakeModeOf(file_, descriptor_);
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
    if (placed.result != Placement::Placed) return fail(placed.error);
    close(descriptor_);
    descriptor_ = -1;
    return true;
}

bool ReplaceFileContent(const fs::path& path, std::string_view content, int& error) {
    FileReplacement replacement;
    const bool done = replacement.begin(path) && replacement.write(content) && replacement.commit();
    error = done ? 0 : replacement.error();
    return done;
}

}  // namespace velt::platform::file_replace
