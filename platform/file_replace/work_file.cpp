#include "platform/file_replace/work_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

namespace velt::platform::file_replace {

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 64;
constexpr size_t kRandomDigits = 16;

bool allDigits(std::string_view text, bool hex) {
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(hex && c >= 'a' && c <= 'f')) return false;
    }
    return !text.empty();
}

// Removes the running user's working file at path unless a running process holds it: its lock
// is taken without waiting, and only the file still under that name while the lock is held is
// removed. Another user's leftover is theirs to clear, also for root.
void removeUnheld(const fs::path& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return;
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && info.st_uid == geteuid() &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0 && NamesOpenFile(path, descriptor))
        (void)unlink(path.c_str());
    close(descriptor);
}

}  // namespace

bool NamesOpenFile(const fs::path& path, int descriptor) {
    struct stat named {};
    struct stat open {};
    return lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           fstat(descriptor, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

int CreateWorkFile(const fs::path& file, std::string_view tag, fs::path& workPath) {
    std::random_device seed;
    std::mt19937_64 names((uint64_t(seed()) << 32) ^ seed());
    const std::string start = file.string() + std::string(tag) + std::to_string(getpid()) + "-";
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char random[kRandomDigits + 1];
        std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(names()));
        workPath = start + random;
        const int descriptor =
            open(workPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            error = errno;
            if (error == EEXIST) continue;
            break;
        }
        // Blocking: another save's clean-up holds it for a moment at most. A file that clean-up
        // removed before the lock was held makes it try the next name.
        if (flock(descriptor, LOCK_EX) == 0 && NamesOpenFile(workPath, descriptor))
            return descriptor;
        close(descriptor);
    }
    workPath.clear();
    errno = error;
    return -1;
}

bool IsWorkFileName(std::string_view name, std::string_view fileName, std::string_view tag) {
    if (name.size() <= fileName.size() + tag.size() || name.substr(0, fileName.size()) != fileName)
        return false;
    name.remove_prefix(fileName.size());
    if (name.substr(0, tag.size()) != tag) return false;
    name.remove_prefix(tag.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view random = name.substr(dash + 1);
    return allDigits(name.substr(0, dash), false) && random.size() == kRandomDigits &&
           allDigits(random, true);
}

void RemoveStaleWorkFiles(const fs::path& file, std::string_view tag) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const std::string fileName = file.filename().string();
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), &closedir);
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
        if (IsWorkFileName(entry->d_name, fileName, tag)) removeUnheld(folder / entry->d_name);
    }
}

}  // namespace velt::platform::file_replace
