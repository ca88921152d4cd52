/*
 * Turns timed notes into midicsv text at a fixed tempo, then runs csvmidi, fluidsynth and sox as
 * shell commands to get audio. scoreCsv builds the text. renderScore writes it as score.csv in the
 * given folder, converts it to score.mid beside it, and renders that MIDI file into a WAV file.
 * renderMonoScore renders a stereo file first and mixes it down to mono.
 */
#include "support/score_render.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "support/file_contents.h"
#include "support/shell_command.h"

namespace velt::tools {

namespace {

// At 0.5 s a quarter (120 BPM) with 480 ticks a quarter, one second is 960 ticks.
constexpr int kTicksPerQuarter = 480;
constexpr double kSecondsPerQuarter = 0.5;

int ticksOf(double seconds) {
    // Example: an onset of 1.25 s gives 1.25 / 0.5 * 480 = 1200 ticks, rounded to the nearest
    // tick.
    return static_cast<int>(std::lround(seconds / kSecondsPerQuarter * kTicksPerQuarter));
}

}  // namespace

std::string scoreCsv(const std::vector<ScoreNote>& notes, int program, int modulation) {
    struct Row {
        int tick;
        int order;  // note offs before note ons at the same tick
        std::string text;
    };
    std::vector<Row> rows;
    for (const ScoreNote& n : notes) {
        rows.push_back(
            {ticksOf(n.onset), 1,
             "Note_on_c, 0, " + std::to_string(n.key) + ", " + std::to_string(n.velocity)});
        // The note-off tick comes from onset plus duration, so a zero duration puts the note-on
        // and note-off at the same tick.
        rows.push_back(
            {ticksOf(n.onset + n.duration), 0, "Note_off_c, 0, " + std::to_string(n.key) + ", 0"});
    }
    // Note-offs (order 0) sort before note-ons, so a key repeated right where it ends is released
    // before it sounds again. The stable sort keeps the given order among rows of the same tick
    // and kind.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::ostringstream out;
    out << "0, 0, Header, 0, 1, " << kTicksPerQuarter << "\n";
    out << "1, 0, Start_track\n";
    // The tempo is in microseconds a quarter: 0.5 s gives 500000.
    out << "1, 0, Tempo, " << static_cast<int>(kSecondsPerQuarter * 1e6) << "\n";
    out << "1, 0, Program_c, 0, " << program << "\n";
    if (modulation > 0) out << "1, 0, Control_c, 0, 1, " << modulation << "\n";
    int last = 0;
    for (const Row& r : rows) {
        out << "1, " << r.tick << ", " << r.text << "\n";
        last = r.tick;
    }
    // End_track falls one quarter after the last event, leaving a tail for the sound to decay.
    // With no notes it falls at tick 480.
    out << "1, " << last + kTicksPerQuarter << ", End_track\n";
    out << "0, 0, End_of_file\n";
    return out.str();
}

bool renderScore(const std::vector<ScoreNote>& notes, const std::filesystem::path& folder,
                 const std::filesystem::path& wav, int rate, int program, int modulation) {
    auto csv = folder / "score.csv";
    auto mid = folder / "score.mid";
    writeFile(csv, scoreCsv(notes, program, modulation));
    // Only csvmidi's exit code is checked; its output is discarded.
    if (runCommand("csvmidi " + shellQuote(csv.string()) + " " + shellQuote(mid.string()))
            .exitCode != 0)
        return false;
    std::string render = "fluidsynth -n -i -q -R 0 -C 0 -g 0.6 -r " + std::to_string(rate) +
                         " -F " + shellQuote(wav.string()) +
                         " /usr/share/sounds/sf2/FluidR3_GM.sf2 " + shellQuote(mid.string()) +
                         " >/dev/null 2>&1";
    // An exit code of 0 alone is not taken as success; the WAV file must exist too.
    return runCommand(render).exitCode == 0 && std::filesystem::exists(wav);
}

bool renderMonoScore(const std::vector<ScoreNote>& notes, const std::filesystem::path& folder,
                     const std::filesystem::path& wav, int program, int modulation) {
    std::filesystem::path stereo = wav;
    // Example: for "take.wav" the stereo render goes to "take_stereo.wav" in the same folder.
    stereo.replace_filename(wav.stem().string() + "_stereo.wav");
    // The mono mixdown runs only if the stereo render succeeded. sox's -D turns dithering off.
    return renderScore(notes, folder, stereo, 44100, program, modulation) &&
           runCommand("sox -D " + shellQuote(stereo.string()) + " -r 44100 -b 16 -c 1 " +
                      shellQuote(wav.string()) + " 2>/dev/null")
                   .exitCode == 0;
}

}  // namespace velt::tools
