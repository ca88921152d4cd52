// Which file a save replaces when its name is a symbolic link, and whether the link may be
// followed at all. In a sticky folder that anybody may write (as the system's temporary folder
// is), another user can plant a link there to any file; such a link is followed only when the
// running user owns it or its owner owns the folder, the rule the kernel applies where
// fs.protected_symlinks is on, applied here on every machine and at every link of a chain.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace velt::platform::file_replace {

struct ResolvedFile {
    // The file replaced: the file the links name, or the name itself when it names no file
    // (a new file, or a dangling link, which the new file replaces). Unchanged when the path
    // passes through no link.
    std::filesystem::path file;
    // Why the links may not be followed, as an errno value: EACCES for a link the rule forbids,
    // ELOOP for too many links, ENOENT or ENOTDIR (or EACCES) for a folder on the way that is
    // missing, no folder or closed. 0 when they may.
    int refusal = 0;
};

// Follows the links of path: those of its folders and those of its last name, one by one.
ResolvedFile ResolveLinks(const std::filesystem::path& path);

// Whether a link (its lstat) in a folder (its lstat) may be followed by the running user.
bool MayFollowLink(const struct stat& link, const struct stat& folder);

}  // namespace velt::platform::file_replace
