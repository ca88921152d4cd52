// Replacing a user's file (a MIDI file, a project, the settings, a kit, an ensemble, a
// recording), the one way every program does it: the new content goes into a working file
// beside the file (platform/file_replace/work_file.h), is flushed to the disk and renamed over
// it, so that a failure leaves the old file whole; the folder is flushed after the rename. A
// link to a file stands for the file it names, which is the one replaced, unless another user
// planted it in a shared sticky folder (link_rule.h): then the save is refused. A file the user
// may not write is refused; the replaced file's extended attributes and access list, mode,
// owner and group pass to the new one (owner and group as far as the running user may give
// them), and the new file is never more open than the old one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velt::platform::file_replace {

// The file a replacement of path replaces: the file a symbolic link names (through every link),
// or path itself when it is no link, names no file or is a link that may not be followed (which
// ReplaceRefusal refuses).
std::filesystem::path ReplacedFile(const std::filesystem::path& path);

// Why the file (links already followed) may not be replaced, as an errno value: EACCES (or
// EROFS) for a file the user may not write or a link that may not be followed, ELOOP for a link
// loop, EISDIR for a folder, EPERM for anything else that is not a regular file. 0 when it may
// be: none is there (a dangling link, which is replaced), or a regular file the user may write.
int ReplaceRefusal(const std::filesystem::path& file);

// Gives the working file open as descriptor the mode of the file it is to replace, when there is
// one: done when the working file is made, so that the content is never more open than before
// (the group bits of a file with an access list are the owning group's own entry until the list
// is copied).
void TakeModeOf(const std::filesystem::path& file, int descriptor);

struct Placement {
    enum Result { Placed, Refused, Failed } result = Failed;
    int error = 0;  // the errno value of a refusal or a failure
    // Failed after the rename (the folder could not be flushed): the new content is in place
    // and the old one gone, but the change may not outlast a power cut.
    bool contentPlaced = false;
};

// Puts the working file (open as descriptor, named workPath, beside file) in place of file: a
// file that may no longer be replaced is refused; otherwise the working file gets the owner,
// group, extended attributes and mode of the file it replaces, is flushed (a failure of the
// flush, or of a close, is the placement's failure) and renamed over it, and the folder is
// flushed. The working file stays for the caller to remove unless it was placed.
Placement PlaceWorkingFile(int descriptor, const std::filesystem::path& workPath,
                           const std::filesystem::path& file);

// The whole step for content written at once: begin, write, commit. A replacement that is not
// committed removes its working file.
class FileReplacement {
  public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Follows a link, refuses a file that may not be replaced, creates the working file beside
    // the file (`<name>.~<process id>-<random>`) and removes the working files that earlier
    // saves of the file left (killed ones).
    bool begin(const std::filesystem::path& path);
    bool write(std::string_view bytes);
    // Places the working file over the file. False on any failure; placed() then tells whether
    // the new content is in place all the same (the folder could not be flushed after it).
    bool commit();

    int descriptor() const { return descriptor_; }
    // The file replaced (a link followed), and the errno value of the last failure.
    const std::filesystem::path& file() const { return file_; }
    int error() const { return error_; }
    // Whether the new content replaced the file (also when commit() failed after the rename).
    bool placed() const { return placed_; }

  private:
    bool fail(int error);
    void discard();

    std::filesystem::path file_;
    std::filesystem::path work_;
    int descriptor_ = -1;
    int error_ = 0;
    bool placed_ = false;
};

// Replaces the file at path with content in one step; false with error set (an errno value)
// when it was refused or failed, the file then left as it was, unless placed is true: the new
// content is in place, but the folder could not be flushed after it.
bool ReplaceFileContent(const std::filesystem::path& path, std::string_view content, int& error,
                        bool& placed);
bool ReplaceFileContent(const std::filesystem::path& path, std::string_view content, int& error);

}  // namespace velt::platform::file_replace
