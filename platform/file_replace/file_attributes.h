// The extended attributes of a replaced file (its POSIX access list, system.posix_acl_access,
// among them) passed to the working file that replaces it, and the mode that keeps the file no
// more open than before. A file with an access list shows the list's mask as its group bits; a
// new file that does not get the list must take the owning group's own entry instead, or the
// group would gain the rights of every named user and group.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace velt::platform::file_replace {

// Copies the extended attributes of file (not following a link) to the file open as descriptor;
// an attribute that cannot be copied is left off. When file has no access list, one that the
// working file got from its folder's default list is taken off. True when the working file ends
// with the access list of file (or, like it, none).
bool CopyAttributes(const std::filesystem::path& file, int descriptor);

// The permission bits (0777) for a file replacing file, whose stat is info: its own, or, when
// the access list did not pass (accessListKept false) and file has one, with the group bits
// narrowed to the list's owning-group entry (and its mask).
mode_t ReplacingMode(const std::filesystem::path& file, const struct stat& info,
                     bool accessListKept);

}  // namespace velt::platform::file_replace
