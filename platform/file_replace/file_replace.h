// Replacing a user's file (a MIDI file, a project, the settings, a kit, an ensemble, a
// recording), the one way every program does it: the new content goes into a working file
// beside the file and is renamed over it, so that a failure leaves the old file whole. A link
// to a file stands for the file it names, which is the one replaced; a file the user may not
// write is refused; the replaced file's mode, owner and group pass to the new one (owner and
// group as far as the running user may give them).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velt::platform::file_replace {

// The file a replacement of path replaces: the file a symbolic link names (through every link),
// or path itself when it is no link or names no file.
std::filesystem::path ReplacedFile(const std::filesystem::path& path);

// Why the file (links already followed) may not be replaced, as an errno value: EACCES (or
// EROFS) for a file the user may not write, EISDIR for a folder, EPERM for anything else that is
// not a regular file. 0 when it may be: none is there, or a regular file the user may write.
int ReplaceRefusal(const std::filesystem::path& file);

// Gives the working file open as descriptor the mode of the file it is to replace, when there is
// one: done when the working file is made, so that the content is never more open than before.
void TakeModeOf(const std::filesystem::path& file, int descriptor);

struct Placement {
    enum Result { Placed, Refused, Failed } result = Failed;
    int error = 0;  // the errno value of a refusal or a failure
};

// Puts the working file (open as descriptor, named workPath, beside file) in place of file: a
// file that may no longer be replaced is refused; otherwise the working file gets the owner,
// group and mode of the file it replaces and is renamed over it. The working file stays for the
// caller to remove unless it was placed.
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

    // Follows a link, refuses a file that may not be replaced and creates the working file
    // beside the file (`<name>.~<process id>`).
    bool begin(const std::filesystem::path& path);
    bool write(std::string_view bytes);
    // Places the working file over the file.
    bool commit();

    int descriptor() const { return descriptor_; }
    // The file replaced (a link followed), and the errno value of the last failure.
    const std::filesystem::path& file() const { return file_; }
    int error() const { return error_; }

  private:
    bool fail(int error);
    void discard();

    std::filesystem::path file_;
    std::filesystem::path work_;
    int descriptor_ = -1;
    int error_ = 0;
};

// Replaces the file at path with content in one step; false with error set (an errno value)
// when it was refused or failed, the file then left as it was.
bool ReplaceFileContent(const std::filesystem::path& path, std::string_view content, int& error);

}  // namespace velt::platform::file_replace
