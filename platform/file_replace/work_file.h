// The working files of a save: made beside the file they are to replace, under a name nobody can
// guess ahead (`<file><tag><process id>-<16 random hex digits>`), created exclusively without
// following a link, and held with an advisory lock (flock) for as long as their descriptor is
// open. The working files of a file that no running process holds any more (those of killed
// saves) are removed by the next save of that file: only names of exactly that form.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velt::platform::file_replace {

// The tag of the working files of a save of a user's file (`song.vpr.~<pid>-<random>`).
inline constexpr std::string_view kSaveTag = ".~";

// Creates and locks a working file for file (O_RDWR; a new file's mode is 0666 narrowed by the
// umask). Its descriptor, its name in workPath; -1 with errno set when none could be made.
int CreateWorkFile(const std::filesystem::path& file, std::string_view tag,
                   std::filesystem::path& workPath);

// Whether name is that of a working file of the file named fileName with the tag.
bool IsWorkFileName(std::string_view name, std::string_view fileName, std::string_view tag);

// Removes the running user's working files of file (with the tag) that no running process
// holds; another user's, and one it may not remove, are left.
void RemoveStaleWorkFiles(const std::filesystem::path& file, std::string_view tag);

// True when path names the very file open as descriptor (a regular file, not a link to it).
bool NamesOpenFile(const std::filesystem::path& path, int descriptor);

}  // namespace velt::platform::file_replace
