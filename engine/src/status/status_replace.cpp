#include "status/status_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace velt::engine {

namespace {

namespace fs = std::filesystem;

// A new file is named "<status>.new-" and 16 hex digits of a random number.
constexpr const char* kStagedMark = ".new-";
constexpr size_t kStagedDigits = 16;
constexpr int kNameAttempts = 16;
// Rewriting in place: a FIFO without a reader is not waited for, nor a slow reader (the line is
// lost, the run goes on).
constexpr int kInPlace = O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC;

bool isStagedName(const std::string& name, const std::string& start) {
    if (name.size() != start.size() + kStagedDigits || name.compare(0, start.size(), start) != 0)
        return false;
    return std::all_of(name.begin() + start.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// True when path names the very file open as descriptor (a regular file, not a link to it).
bool namesOpenFile(const std::string& path, int descriptor) {
    struct stat named {};
    struct stat open {};
    return lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           fstat(descriptor, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

bool writeAll(int descriptor, const std::string& line) {
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = write(descriptor, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += size_t(count);
    }
    return true;
}

// Creates a new file under a name that starts with prefix and that no file has yet, and locks it,
// which tells another run's clean-up that a running process holds it. A file that clean-up
// removed before the lock was held is given up for the next name. (Where the file system takes
// no locks, no clean-up can take one either, and the file stays unremoved.)
FileDescriptor createStaged(const std::string& prefix, std::string& staged) {
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const uint64_t number = (uint64_t(random()) << 32) | random();
        char digits[kStagedDigits + 1];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
        staged = prefix + digits;
        // 0666 narrowed by the umask, as any new file.
        FileDescriptor file(
            open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.get() < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        (void)flock(file.get(), LOCK_EX);
        if (namesOpenFile(staged, file.get())) return file;
    }
    return {};
}

// Whether a link the running user meets at path may be followed: the user made it, or its maker
// owns the link's folder (the rule the kernel applies to links in shared folders).
bool mayFollow(const struct stat& link, const std::string& folder) {
    struct stat folderInfo {};
    return link.st_uid == geteuid() ||
           (stat(folder.c_str(), &folderInfo) == 0 && link.st_uid == folderInfo.st_uid);
}

// Opens the file a link at path names, for writing, when the link may be followed. The link is
// held open while it is read, so it cannot be swapped for another meanwhile.
FileDescriptor openThroughLink(const std::string& path) {
    const FileDescriptor link(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const std::string folder = folderOf(path);
    struct stat linkInfo {};
    if (link.get() < 0 || fstat(link.get(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode) ||
        !mayFollow(linkInfo, folder))
        return {};
    char target[PATH_MAX];
    const ssize_t length = readlinkat(link.get(), "", target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target) return {};
    std::string named(target, size_t(length));
    if (named.front() != '/') named = folder + "/" + named;
    // No O_CREAT: a link that names no file does not make one.
    return FileDescriptor(open(named.c_str(), kInPlace, 0));
}

// Rewrites the file at path with the line where it is. A link there is followed only when it
// may be; a file is made only where there is none, never through a link.
FileDescriptor rewriteInPlace(const std::string& path, const std::string& line) {
    FileDescriptor file(open(path.c_str(), kInPlace | O_CREAT | O_NOFOLLOW, 0666));
    if (file.get() < 0 && errno == ELOOP) file = openThroughLink(path);
    if (file.get() < 0 || !writeAll(file.get(), line)) return {};
    return file;
}

// Removes the new file at path unless a running process holds it: its lock is taken without
// waiting, and only the file still under that name when the lock is held is removed.
void removeUnheld(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return;
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() >= 0 && flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
        namesOpenFile(path, file.get()))
        unlink(path.c_str());
}

}  // namespace

FileDescriptor ReplaceStatusFile(const std::string& path, const std::string& line) {
    // A device or a FIFO (/dev/null, a pipe a reader waits on) takes the line where it is, and so
    // does the file a link names where it may be followed; neither is replaced. Another user's
    // link, and a link that names no file, are replaced by the new file, never written through.
    struct stat named {};
    struct stat target {};
    if (lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode) &&
        (!S_ISLNK(named.st_mode) ||
         (mayFollow(named, folderOf(path)) && stat(path.c_str(), &target) == 0)))
        return rewriteInPlace(path, line);
    std::string staged;
    FileDescriptor file = createStaged(path + kStagedMark, staged);
    if (file.get() >= 0) {
        if (writeAll(file.get(), line) && std::rename(staged.c_str(), path.c_str()) == 0)
            return file;
        unlink(staged.c_str());
    }
    // No file could be made beside it (a folder the user may not write).
    return rewriteInPlace(path, line);
}

void RemoveStaleStagedFiles(const std::string& path) {
    const std::string start = fs::path(path + kStagedMark).filename().string();
    const fs::path folder = folderOf(path);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), &closedir);
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
        if (isStagedName(entry->d_name, start)) removeUnheld((folder / entry->d_name).string());
    }
}

}  // namespace velt::engine
