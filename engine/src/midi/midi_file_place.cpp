/*
 * Manages the life of a MIDI target's working file. CreateMidiWorkFile checks the target, creates
 * a locked working file beside it and returns a read-write stream on it. PlaceMidiFile later
 * renames that file over the target, and RemoveMidiWorkFile deletes it when a run ends without
 * placing. MayReplaceMidiTarget is checked both at creation and again just before the rename,
 * because the target can change in between. Placing and removing first confirm through
 * NamesOpenFile that the working name still refers to the run's own descriptor.
 */
#include "midi/midi_file_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/file_replace/file_replace.h"
#include "platform/file_replace/work_file.h"

namespace velt::engine {

namespace file_replace = platform::file_replace;

namespace {

// The working files of a target are `<target>.kvxpart.<process id>-<random>`.
constexpr const char* kWorkTag = ".kvxpart.";

}  // namespace

std::string MidiWorkPrefix(const std::string& target) {
    return target + ".kvxpart";
}

bool MayReplaceMidiTarget(const std::string& target) {
    if (file_replace::ReplaceRefusal(target) != 0) return false;
    struct stat existing {};
    // A missing target (ENOENT) may be created; any other stat error refuses it.
    if (stat(target.c_str(), &existing) != 0) return errno == ENOENT;
    // An empty file is accepted without reading its tag.
    if (existing.st_size == 0) return true;
    FileHandle file(std::fopen(target.c_str(), "rb"));
    char tag[4] = {};
    // A file that cannot be opened, or that is shorter than four bytes, fails the read and is
    // refused.
    return file && std::fread(tag, 1, 4, file.get()) == 4 && std::memcmp(tag, "MThd", 4) == 0;
}

FileHandle CreateMidiWorkFile(const std::string& target, std::string& workPath) {
    workPath.clear();
    if (!MayReplaceMidiTarget(target)) return nullptr;

    std::filesystem::path path;
    const int descriptor = file_replace::CreateWorkFile(target, kWorkTag, path);
    if (descriptor < 0) return nullptr;
    file_replace::TakeModeOf(target, descriptor);
    FileHandle file(fdopen(descriptor, "w+b"));
    if (!file) {
        // fdopen failed, so the descriptor still belongs to this function: the name is removed
        // first, then the descriptor is closed.
        unlink(path.c_str());
        close(descriptor);
        return nullptr;
    }
    workPath = path.string();
    // Ours is locked by now, so the clean-up passes over it.
    file_replace::RemoveStaleWorkFiles(target, kWorkTag);
    return file;
}

MidiPlacement PlaceMidiFile(std::FILE* work, const std::string& workPath,
                            const std::string& target) {
    // The flush result is kept rather than returned at once, so a failed flush still passes
    // through the checks and the clean-up below and only skips the rename.
    const bool flushed = std::fflush(work) == 0;
    const int descriptor = fileno(work);
    // When the name no longer refers to this descriptor, nothing is unlinked, because the file now
    // under that name is not the run's own.
    if (!file_replace::NamesOpenFile(workPath, descriptor)) return MidiPlacement::Failed;
    if (!MayReplaceMidiTarget(target)) {
        unlink(workPath.c_str());
        return MidiPlacement::Refused;
    }
    const file_replace::Placement placed =
        flushed ? file_replace::PlaceWorkingFile(descriptor, workPath, target)
                : file_replace::Placement{};
    if (placed.result == file_replace::Placement::Placed) return MidiPlacement::Placed;
    // Renamed, but the folder could not be flushed: the new file is in place, the run failed.
    if (placed.contentPlaced) return MidiPlacement::Failed;
    unlink(workPath.c_str());
    return placed.result == file_replace::Placement::Refused ? MidiPlacement::Refused
                                                             : MidiPlacement::Failed;
}

void RemoveMidiWorkFile(std::FILE* work, const std::string& workPath) {
    if (work != nullptr && file_replace::NamesOpenFile(workPath, fileno(work)))
        unlink(workPath.c_str());
}

}  // namespace velt::engine
