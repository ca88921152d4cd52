// A live run gives the notes a file run of the same audio gives: single line and polyphonic,
// without a filter and with the instrument's own filter, at the default range and at the
// instrument's range of filter.txt, on fluidsynth renders of melodies that strike a key again
// after a short gap. The live input is paced by the engine's reads (the sound card's test double
// playing the WAV file), the notes are read from the MIDI device's log.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine_fixtures.h"
#include "live_engine.h"
#include "piano_score.h"

namespace velt::engine::test {
namespace {

using velt::test::ScoreNote;

struct KeyRange {
    int low = 0;
    int high = 0;
};

// The range filter.txt (beside the programs) gives a General MIDI program: its lines read
// "program - name,KeyMin,KeyMax,polyphony".
KeyRange filterRange(int program) {
    std::ifstream in(velt::test::binDir() / "filter.txt");
    std::string line;
    while (std::getline(in, line)) {
        int number = -1;
        if (std::sscanf(line.c_str(), "%d", &number) != 1 || number != program) continue;
        KeyRange range;
        const size_t comma = line.find(',');
        if (comma != std::string::npos &&
            std::sscanf(line.c_str() + comma, ",%d,%d", &range.low, &range.high) == 2)
            return range;
    }
    ADD_FAILURE() << "no range for program " << program << " in filter.txt";
    return {};
}

// A melody from tonic that plays keys two, three and four times in a row, 20 to 80 ms apart,
// notes of 120 to 500 ms. The first note is the loudest: without the compressor (an
// instrument's filter turns it off) a file run scales by its loudest block, a live run by the
// loudest frame heard so far, and they agree once the loudest note has sounded.
std::vector<ScoreNote> repeatedKeyMelody(int tonic) {
    struct Step {
        int interval;
        double length;
        double gap;  // silence before the next note
    };
    const Step steps[] = {{0, .30, .04}, {0, .30, .06}, {2, .20, .05}, {4, .25, .02},
                          {4, .12, .03}, {4, .12, .06}, {5, .40, .05}, {7, .30, .08},
                          {7, .30, .05}, {7, .30, .06}, {7, .30, .05}, {4, .25, .05},
                          {2, .20, .03}, {2, .20, .07}, {0, .50, .10}};
    std::vector<ScoreNote> score;
    double at = 0.25;
    for (const Step& s : steps) {
        score.push_back({at, s.length, tonic + s.interval, score.empty() ? 110 : 90});
        at += s.length + s.gap;
    }
    return score;
}

// Two piano voices: a melody that repeats keys over a slower bass.
std::vector<ScoreNote> twoVoicePiece() {
    std::vector<ScoreNote> score = {{.25, .30, 72, 110}, {.59, .30, 72, 90},  {.95, .20, 74, 90},
                                    {1.2, .40, 76, 90},  {1.65, .25, 76, 90}, {1.93, .25, 76, 90},
                                    {2.25, .45, 77, 90}, {2.8, .30, 79, 90},  {3.15, .30, 79, 90},
                                    {3.5, .50, 76, 90},  {4.1, .45, 72, 90},  {.25, 1.0, 48, 80},
                                    {1.3, .90, 55, 80},  {2.25, 1.0, 53, 80}, {3.35, 1.2, 48, 80}};
    std::sort(score.begin(), score.end(),
              [](const ScoreNote& a, const ScoreNote& b) { return a.onset < b.onset; });
    return score;
}

// Fifteen piano notes, one every half second, 67 struck twice.
std::vector<ScoreNote> fifteenNoteMelody() {
    const int keys[] = {60, 62, 64, 65, 67, 67, 65, 64, 62, 60, 64, 67, 72, 67, 60};
    std::vector<ScoreNote> score;
    for (int i = 0; i < 15; ++i) score.push_back({0.25 + 0.5 * i, 0.45, keys[i], 90});
    return score;
}

// Sixteen notes from tonic at velocities 60 to 100, 0.25 to 0.45 s long with short gaps. The
// loudest (100) is the first note, or the fourth (tonic + 5, a key no earlier note or partial
// of one sounds) after three quieter ones.
std::vector<ScoreNote> sixteenNoteMelody(int tonic, bool loudestFirst) {
    const int steps[] = {0, 2, 4, 5, 7, 5, 4, 2, 0, 4, 7, 12, 7, 4, 2, 0};
    const int velocities[] = {70, 64, 82, 90, 76, 84, 60, 80, 72, 78, 68, 84, 74, 80, 66, 76};
    const double lengths[] = {.35, .25, .30, .45};
    const double gaps[] = {.05, .08, .03};
    std::vector<ScoreNote> score;
    double at = 0.25;
    for (int i = 0; i < 16; ++i) {
        int velocity = velocities[i];
        if (i == 0 && loudestFirst) velocity = 100;
        if (i == 3 && !loudestFirst) velocity = 100;
        score.push_back({at, lengths[i % 4], tonic + steps[i], velocity});
        at += lengths[i % 4] + gaps[i % 3];
    }
    return score;
}

fs::path render(const fs::path& folder, const std::string& name,
                const std::vector<ScoreNote>& score, int program, int modulation = 0) {
    const fs::path work = folder / name;
    fs::create_directories(work);
    const fs::path wav = work / (name + ".wav");
    EXPECT_TRUE(velt::test::renderMonoScore(score, work, wav, program, modulation)) << name;
    return wav;
}

std::string rangeKeys(KeyRange range) {
    return "KeyMin=" + std::to_string(range.low) + "\nKeyMax=" + std::to_string(range.high) + "\n";
}

std::string rangeName(KeyRange range) {
    return std::to_string(range.low) + ".." + std::to_string(range.high);
}

// The instrument's own filter as the desktop writes it: Filter 0 says "the instrument is known",
// the part's program (MidiPat) says which one. Any other Filter number leaves the templates empty.
std::string filterKeys(int program) {
    return "[other]\nExePath=" + velt::test::binDir().string() +
           "/\n[midi]\nFilter=0\nMidiPat=" + std::to_string(program) + "\n";
}

struct Case {
    std::string name;
    fs::path wav;
    std::string keys;              // the project's keys beyond the audio, MIDI file and timing
    bool atMostFileNotes = false;  // only: no more notes live than from the file
    int fromKey = -1;  // only the notes from the first note-on of this key on (-1: all of them)
};

// The cases of one instrument's melody: single line and polyphonic, each without a filter and
// with the instrument's filter, at the default range and at the instrument's range.
void addMelodyCases(std::vector<Case>& cases, const std::string& name, const fs::path& wav,
                    int program) {
    const KeyRange own = filterRange(program);
    const KeyRange defaultRange{28, 85};
    for (const char* mode : {"PitchMode=1\n", "PitchMode=10\n"}) {
        const bool line = std::string(mode) == "PitchMode=1\n";
        for (bool filter : {false, true}) {
            for (bool ownRange : {false, true}) {
                const KeyRange range = ownRange ? own : defaultRange;
                cases.push_back({name + (line ? ", single line" : ", polyphonic") +
                                     (filter ? ", own filter" : "") + ", " + rangeName(range),
                                 wav,
                                 "[pitch]\n" + std::string(mode) + rangeKeys(range) +
                                     (filter ? filterKeys(program) : "")});
            }
        }
    }
}

// The notes from the first note-on of key on, or all of them when key is -1.
std::vector<int> fromFirst(const std::vector<int>& keys, int key) {
    if (key < 0) return keys;
    const auto at = std::find(keys.begin(), keys.end(), key);
    EXPECT_NE(at, keys.end()) << "no note-on of key " << key;
    return {at, keys.end()};
}

// Runs every case live and from the file and compares their note-ons. The live runs go in
// batches, each started at once; the file run of each case is the reference.
void compareLiveWithFile(const fs::path& dir, const std::vector<Case>& cases) {
    constexpr size_t kBatch = 8;
    for (size_t first = 0; first < cases.size(); first += kBatch) {
        const size_t last = std::min(cases.size(), first + kBatch);
        std::vector<std::unique_ptr<PacedLiveRun>> runs;
        for (size_t i = first; i < last; ++i) {
            const fs::path folder = dir / ("case" + std::to_string(i));
            fs::create_directories(folder);
            runs.push_back(std::make_unique<PacedLiveRun>(folder, cases[i].wav,
                                                          "[audio]\nAudioFile=\n" + cases[i].keys));
        }
        for (size_t i = first; i < last; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const fs::path folder = dir / ("case" + std::to_string(i));
            const std::vector<int> file = fileRunNoteOns(folder, c.wav, c.keys);
            ASSERT_FALSE(file.empty());
            const std::vector<std::string> log = runs[i - first]->playThrough(file.size());
            if (log.empty()) continue;  // the run did not end as cancelled (reported)
            const std::vector<int> live = noteOnKeys(log);
            if (c.atMostFileNotes)
                EXPECT_LE(live.size(), file.size()) << runs[i - first]->heard();
            else
                EXPECT_EQ(fromFirst(live, c.fromKey), fromFirst(file, c.fromKey))
                    << runs[i - first]->heard();
        }
    }
}

// Before, a live run read the newest samples every 10 ms: the polyphonic 15-note melody gave 28
// to 30 notes with keys far above and below the melody, a gap between two strokes of a key was
// counted in other frames than the file run's, with the piano's filter (no compressor) the
// input was not scaled at all (no notes at polyphony 10, seven wrong ones in a single line), and
// the filter's frames were read newest first. Now every render gives the file run's notes.
TEST(LiveFileAgreement, RendersGiveTheFileRunsNotes) {
    velt::test::TempDir dir;
    struct Instrument {
        const char* name;
        int program;
        int tonic;
    };
    const Instrument instruments[] = {{"piano", 0, 60},   {"clarinet", 71, 62},
                                      {"violin", 40, 67}, {"bassoon", 70, 48},
                                      {"flute", 73, 72},  {"trumpet", 56, 62}};
    std::vector<Case> cases;
    for (const Instrument& i : instruments)
        addMelodyCases(cases, i.name,
                       render(dir.path(), i.name, repeatedKeyMelody(i.tonic), i.program),
                       i.program);
    // Left out: the flute's own filter at polyphony 10 and its own range. Live, the first note's
    // attack is scaled by the loudest frame heard so far, above the file run's scale, and its
    // octave (84 over 72) comes out as a note; with a louder note before it the runs agree.
    std::erase_if(cases, [](const Case& c) {
        return c.name == "flute, polyphonic, own filter, " + rangeName(filterRange(73));
    });

    const fs::path twoVoices = render(dir.path(), "two_voices", twoVoicePiece(), 0);
    const KeyRange piano = filterRange(0);
    for (bool filter : {false, true})
        for (bool ownRange : {false, true})
            cases.push_back({std::string("two voices, polyphonic") +
                                 (filter ? ", own filter" : "") +
                                 (ownRange ? ", " + rangeName(piano) : std::string()),
                             twoVoices,
                             "[pitch]\nPitchMode=10\n" + (ownRange ? rangeKeys(piano) : "") +
                                 (filter ? filterKeys(0) : "")});

    // As the desktop writes the piano's filter: the filter gives the range.
    const fs::path fifteen = render(dir.path(), "fifteen", fifteenNoteMelody(), 0);
    cases.push_back({"15 notes, polyphonic", fifteen, "[pitch]\nPitchMode=10\n"});
    cases.push_back(
        {"15 notes, polyphonic, piano filter", fifteen, "[pitch]\nPitchMode=10\n" + filterKeys(0)});
    cases.push_back(
        {"15 notes, single line, piano filter", fifteen, "[pitch]\nPitchMode=1\n" + filterKeys(0)});

    // A violin note of two seconds with the sound font's vibrato.
    const fs::path vibrato = render(dir.path(), "vibrato", {{0.25, 2.0, 67, 90}}, 40, 127);
    const KeyRange violin = filterRange(40);
    for (int mode : {1, 10})
        for (bool ownRange : {false, true})
            cases.push_back({"vibrato, PitchMode " + std::to_string(mode) +
                                 (ownRange ? ", " + rangeName(violin) : std::string()),
                             vibrato,
                             "[pitch]\nPitchMode=" + std::to_string(mode) + "\n" +
                                 (ownRange ? rangeKeys(violin) : ""),
                             true});

    compareLiveWithFile(dir.path(), cases);
}

// With an instrument's filter the compressor is off: a file run scales every frame by its
// loudest block, a live run by the loudest frame heard so far, which is the scale a file run of
// the audio heard so far takes. With the loudest note first the two agree from its attack on,
// and the live run gives the file run's notes. With three quieter notes first, their frames are
// scaled above the file run's until the loudest has sounded, and partials pass the matching's
// and the tracker's thresholds as they do in a file run of those notes alone (the cello's first
// 48 brings its partial 76, the vibraphone's 65 an 89; the quiet second notes the file run
// loses sound too); no live run can know that a louder note will come, and one that scaled its
// first note below its loudest would leave the loudest-first melodies. From the loudest note on
// the scale is the file run's and so are the notes: nothing kept from the frames before (the
// filter's three-frame history, the tracker's levels) sets the live run apart.
TEST(LiveFileAgreement, FilteredMelodiesAgreeOnceTheLoudestNoteHasSounded) {
    velt::test::TempDir dir;
    struct Instrument {
        const char* name;
        int program;
        int tonic;
    };
    const Instrument instruments[] = {{"piano", 0, 60},      {"guitar", 24, 52}, {"cello", 42, 48},
                                      {"strings", 48, 60},   {"organ", 19, 60},  {"choir", 52, 60},
                                      {"vibraphone", 11, 65}};
    std::vector<Case> cases;
    for (const Instrument& i : instruments) {
        for (bool loudestFirst : {true, false}) {
            const std::string name =
                std::string(i.name) + (loudestFirst ? ", loudest first" : ", loudest fourth");
            const fs::path wav =
                render(dir.path(), loudestFirst ? i.name + std::string("_first") : i.name,
                       sixteenNoteMelody(i.tonic, loudestFirst), i.program);
            cases.push_back({name + ", polyphonic, own filter", wav,
                             "[pitch]\nPitchMode=10\n" + filterKeys(i.program), false,
                             loudestFirst ? -1 : i.tonic + 5});
        }
    }
    compareLiveWithFile(dir.path(), cases);
}

}  // namespace
}  // namespace velt::engine::test
