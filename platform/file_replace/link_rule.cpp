#include "platform/file_replace/link_rule.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace velt::platform::file_replace {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMostLinks = 40;

// The text of the link at path; false when it cannot be read.
bool linkText(const fs::path& path, fs::path& text) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t got = readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) return false;
        if (size_t(got) < buffer.size()) {
            buffer.resize(size_t(got));
            text = buffer;
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the link at path (its lstat given), in the folder named by `folder` (free of links),
// may be followed as the link count grows by one: 0, or the refusal.
int followRefusal(const fs::path& folder, const struct stat& link, int& links) {
    struct stat shared {};
    if (lstat(folder.c_str(), &shared) != 0 || !MayFollowLink(link, shared)) return EACCES;
    if (++links > kMostLinks) return ELOOP;
    return 0;
}

// Follows every link in the absolute path, its last name included, into `out` (free of links).
// 0, or the refusal (also ENOENT or ENOTDIR for a name on the way that is missing or no folder).
int followAll(const fs::path& path, fs::path& out, int& links) {
    std::vector<fs::path> rest;  // the names still to walk, the next one last
    for (const fs::path& part : path.relative_path()) rest.insert(rest.begin(), part);
    fs::path done = path.root_path();
    while (!rest.empty()) {
        const fs::path part = rest.back();
        rest.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / part;
        struct stat info {};
        // A name on the way that is missing or no folder ends the walk as it ends the kernel's.
        if (lstat(next.c_str(), &info) != 0) return errno;
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISDIR(info.st_mode) && !rest.empty()) return ENOTDIR;
            done = next;
            continue;
        }
        if (const int refusal = followRefusal(done, info, links)) return refusal;
        fs::path target;
        if (!linkText(next, target)) return errno;
        if (target.is_absolute()) done = target.root_path();
        const fs::path relative = target.relative_path();
        std::vector<fs::path> parts(relative.begin(), relative.end());
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) rest.push_back(*it);
    }
    out = done;
    return 0;
}

bool isPlainName(const fs::path& name) {
    return !name.empty() && name != "." && name != "..";
}

}  // namespace

bool MayFollowLink(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

ResolvedFile ResolveLinks(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec || !isPlainName(absolute.filename())) return {path, 0};
    int links = 0;
    fs::path folder;
    if (const int refusal = followAll(absolute.parent_path(), folder, links))
        return {path, refusal};
    // The last name's chain: each link's own folder is followed as well.
    const fs::path named = folder / absolute.filename();
    fs::path at = named;
    for (;;) {
        struct stat info {};
        // Nothing there: a new file, or a link that names none, which the new file replaces.
        if (lstat(at.c_str(), &info) != 0) return {links == 0 ? path : named, 0};
        if (!S_ISLNK(info.st_mode)) return {links == 0 ? path : at, 0};
        if (const int refusal = followRefusal(at.parent_path(), info, links))
            return {path, refusal};
        fs::path target;
        if (!linkText(at, target)) return {path, errno};
        if (!target.is_absolute()) target = at.parent_path() / target;
        if (!isPlainName(target.filename())) {
            fs::path whole;
            if (const int refusal = followAll(target, whole, links)) return {path, refusal};
            return {whole, 0};
        }
        if (const int refusal = followAll(target.parent_path(), folder, links))
            return {path, refusal};
        at = folder / target.filename();
    }
}

}  // namespace velt::platform::file_replace
