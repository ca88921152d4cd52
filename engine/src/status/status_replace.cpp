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

// The file a link at path names, open for writing, when the running user made the link or its
// maker owns the link's folder (the rule the kernel applies to links in shared folders). The link
// is held open while it is read, so it cannot be swapped for another meanwhile.
FileDescriptor openThroughOwnLink(const std::string& path) {
    const FileDescriptor link(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const std::string folder = folderOf(path);
    struct stat linkInfo {};
    struct stat folderInfo {};
    if (link.get() < 0 || fstat(link.get(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode) ||
        stat(folder.c_str(), &folderInfo) != 0)
        return {};
    if (linkInfo.st_uid != geteuid() && linkInfo.st_uid != folderInfo.st_uid) return {};
    char target[PATH_MAX];
    const ssize_t length = readlinkat(link.get(), "", target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target) return {};
    std::string named(target, size_t(length));
    if (named.front() != '/') named = folder + "/" + named;
    // No O_CREAT: a link that names no file does not make one.
    return FileDescriptor(open(named.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
}

FileDescriptor rewriteInPlace(const std::string& path, const std::string& line) {
    FileDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0 && errno == ELOOP) file = openThroughOwnLink(path);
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
    std::string staged;
    FileDescriptor file = createStaged(path + kStagedMark, staged);
    if (file.get() >= 0) {
        if (writeAll(file.get(), line) && std::rename(staged.c_str(), path.c_str()) == 0)
            return file;
        unlink(staged.c_str());
    }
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
