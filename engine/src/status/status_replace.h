// Writing the status file whole: a new file beside it renamed over it, or, where no file can be
// made beside it, the file rewritten in place. Neither writes through a link another user made.
#pragma once

#include <string>

#include "status/status_file.h"

namespace velt::engine {

// Replaces the file at `path` with exactly `line`. The line goes into a new file beside it, made
// exclusively (never through a link) under a name nobody can guess ahead, which is then renamed
// over it, so a reader polling the file never sees it half written. Where no file can be made
// beside it (a folder the user may not write), the file is rewritten in place. A link at the path
// is followed when the running user made it or its maker owns its folder, and links further on
// as a save follows them (the file it names is rewritten in place, and the link stays); another
// user's link, or a link that names no file, is replaced, never written through, and never makes a
// file. A device or a FIFO at the path is written in place, never replaced. Gives the file now at
// the path, open for writing; none when the line reached no file.
FileDescriptor ReplaceStatusFile(const std::string& path, const std::string& line);

// Removes the new files that killed runs left beside the status file: only names of exactly the
// form ReplaceStatusFile makes for this path, only the running user's files, and only those no
// running process holds.
void RemoveStaleStagedFiles(const std::string& path);

}  // namespace velt::engine
