// A score, its MIDI text for csvmidi, and its audio rendered by fluidsynth with the General MIDI
// sound font (reverb and chorus off): reproducible audio of known notes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velt::tools {

struct ScoreNote {
    double onset = 0;     // seconds
    double duration = 0;  // seconds
    int key = 60;
    int velocity = 90;
};

// The score as midicsv text: format 0, 120 BPM, 480 ticks a quarter, the given program; with a
// modulation above 0 the modulation wheel (controller 1) stands there from the start (the sound
// font's vibrato).
std::string scoreCsv(const std::vector<ScoreNote>& notes, int program = 0, int modulation = 0);

// Writes the score as a MIDI file (csvmidi) and renders it into a WAV file at the given rate.
// Returns false when a tool failed.
bool renderScore(const std::vector<ScoreNote>& notes, const std::filesystem::path& folder,
                 const std::filesystem::path& wav, int rate = 44100, int program = 0,
                 int modulation = 0);

// The same at 44.1 kHz, mixed down to mono 16-bit as the sound input takes it (the stereo render
// is left beside `wav`). Returns false when a tool failed.
bool renderMonoScore(const std::vector<ScoreNote>& notes, const std::filesystem::path& folder,
                     const std::filesystem::path& wav, int program = 0, int modulation = 0);

}  // namespace velt::tools
