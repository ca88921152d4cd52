// Single-line transcription at each instrument's own range: for every program of filter.txt,
// a sixteen-note major scale in the middle of the program's range (rendered by fluidsynth) is
// converted with PitchMode 1 and that range as KeyMin..KeyMax, and the notes found (of the
// score) and the wrong notes are printed, with the totals.
//
//   build/bench/instrument_ranges [engine program]
//
// The engine defaults to the one built beside this program; filter.txt is read from its folder.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "instrument_scales.h"
#include "piano_score.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace velt::test;

struct ProgramRange {
    int program = 0;
    std::string name;
    int keyMin = 0;
    int keyMax = 0;
};

// "12 - Marimba,45,96,4": program, name, key range (the polyphony is not used here).
bool parseLine(const std::string& line, ProgramRange& range) {
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) return false;
    std::istringstream fields(line.substr(dash + 3));
    std::string name, low, high;
    if (!std::getline(fields, name, ',') || !std::getline(fields, low, ',') ||
        !std::getline(fields, high, ','))
        return false;
    try {
        range.program = std::stoi(line.substr(0, dash));
        range.keyMin = std::stoi(low);
        range.keyMax = std::stoi(high);
    } catch (const std::exception&) {
        return false;
    }
    range.name = name;
    return range.keyMax - range.keyMin >= 14;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path engine = argc > 1 ? fs::path(argv[1]) : fs::path(VELT_ENGINE_BINARY);
    fs::path table = fs::absolute(engine).parent_path() / "filter.txt";
    TempDir dir;
    NoteCount total;
    size_t scoreNotes = 0;
    std::printf("%-4s %-28s %-8s %-6s %s\n", "prog", "instrument", "range", "scale",
                "found, wrong");
    for (const std::string& line : splitLines(readFile(table))) {
        ProgramRange range;
        if (!parseLine(line, range)) continue;
        const int firstKey = (range.keyMin + range.keyMax) / 2 - 7;
        auto score = scaleScore(firstKey);
        fs::path wav = dir / ("scale" + std::to_string(range.program) + ".wav");
        if (!renderScore(score, dir.path(), wav, 44100, range.program)) {
            std::fprintf(stderr, "rendering failed (csvmidi, fluidsynth)\n");
            return 1;
        }
        bool ok = false;
        auto found = transcribeWav(engine, wav, dir.path(),
                                   "PitchMode=1\nKeyMin=" + std::to_string(range.keyMin) +
                                       "\nKeyMax=" + std::to_string(range.keyMax) + "\n",
                                   ok);
        NoteCount c = countNotes(score, found);
        std::printf("%-4d %-28s %3d..%-3d %-6d ", range.program, range.name.c_str(), range.keyMin,
                    range.keyMax, firstKey);
        if (ok)
            std::printf("%2d/%zu, %3d wrong\n", c.found, score.size(), c.wrong);
        else
            std::printf("run failed\n");
        std::fflush(stdout);
        total.found += c.found;
        total.wrong += c.wrong;
        scoreNotes += score.size();
        fs::remove(wav);
    }
    std::printf("all programs: %d/%zu found, %d wrong\n", total.found, scoreNotes, total.wrong);
    return 0;
}
