#include "status/status_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/file_replace/link_rule.h"
#include "platform/file_replace/work_file.h"

namespace velt::engine {

namespace {

namespace fs = std::filesystem;
namespace file_replace = platform::file_replace;

// A new file is named "<status>.new<pid>-" and 16 hex digits of a random number, made and
// locked as a save's working file is, so a later run's clean-up knows which a running process
// holds.
constexpr std::string_view kStagedTag = ".new";
// Rewriting in place: a FIFO without a reader is not waited for, nor a slow reader (the line is
// lost, the run goes on).
constexpr int kInPlace = O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC;

std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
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
    // Further links on the way (another user's planted in a shared folder, say) are followed
    // only as a save follows them; the file reached is opened without following a link swapped
    // in meanwhile. No O_CREAT: a link that names no file does not make one.
    const file_replace::ResolvedFile reached = file_replace::ResolveLinks(named);
    if (reached.refusal != 0) return {};
    return FileDescriptor(open(reached.file.c_str(), kInPlace | O_NOFOLLOW, 0));
}

// Rewrites the file at path with the line where it is. A link there is followed only when it
// may be; a file is made only where there is none, never through a link.
FileDescriptor rewriteInPlace(const std::string& path, const std::string& line) {
    FileDescriptor file(open(path.c_str(), kInPlace | O_CREAT | O_NOFOLLOW, 0666));
    if (file.get() < 0 && errno == ELOOP) file = openThroughLink(path);
    if (file.get() < 0 || !writeAll(file.get(), line)) return {};
    return file;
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
    fs::path staged;
    FileDescriptor file(file_replace::CreateWorkFile(path, kStagedTag, staged));
    if (file.get() >= 0) {
        if (writeAll(file.get(), line) && std::rename(staged.c_str(), path.c_str()) == 0)
            return file;
        unlink(staged.c_str());
    }
    // No file could be made beside it (a folder the user may not write).
    return rewriteInPlace(path, line);
}

void RemoveStaleStagedFiles(const std::string& path) {
    file_replace::RemoveStaleWorkFiles(path, kStagedTag);
}

}  // namespace velt::engine
