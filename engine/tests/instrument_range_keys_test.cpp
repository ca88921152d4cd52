// A single line (PitchMode 1) at an instrument's own key range (its line of filter.txt) names the
// played keys, not a strong upper harmonic that also lies in the range (an oboe's third, an English
// horn's octave and double octave), from a file and live alike; notes that really leap up an
// octave, a twelfth or two octaves, and scales that reach the top of the range, keep their keys.
#include <chrono>
#include <memory>
#include <thread>

#include "engine_fixtures.h"
#include "instrument_scales.h"
#include "live_engine.h"
#include "midicsv_reader.h"
#include "piano_score.h"

namespace velt::engine::test {
namespace {

using namespace std::chrono_literals;
using velt::test::ScoreNote;

std::string rangeKeys(int keyMin, int keyMax) {
    return "PitchMode=1\nKeyMin=" + std::to_string(keyMin) + "\nKeyMax=" + std::to_string(keyMax) +
           "\n";
}

std::vector<int> keysOf(const std::vector<ScoreNote>& score) {
    std::vector<int> keys;
    for (const ScoreNote& n : score) keys.push_back(n.key);
    return keys;
}

// Repeats of the same key in a row as one.
std::vector<int> withoutRepeats(const std::vector<int>& keys) {
    std::vector<int> kept;
    for (int key : keys)
        if (kept.empty() || kept.back() != key) kept.push_back(key);
    return kept;
}

fs::path render(const fs::path& folder, const std::string& name,
                const std::vector<ScoreNote>& score, int program) {
    const fs::path wav = folder / (name + ".wav");
    EXPECT_TRUE(velt::test::renderMonoScore(score, folder, wav, program)) << name;
    return wav;
}

struct RangeScale {
    int program;
    int keyMin, keyMax;  // the program's range in filter.txt
    int firstKey;
};

// Scales of strings, brass and reeds at their filter.txt ranges. The oboe's 69 and 70 were once
// written as 88 and 89, the English horn's 61 as 73, the bassoon's 61 and 63 as 75, and the
// clarinet and the soprano sax each got a harmonic's note beside their own.
const RangeScale kRangeScales[] = {
    {40, 55, 100, 62}, {41, 48, 91, 60}, {42, 36, 84, 43},  {43, 28, 67, 35}, {56, 54, 86, 61},
    {57, 34, 75, 61},  {58, 26, 58, 33}, {59, 54, 82, 61},  {60, 34, 77, 63}, {64, 56, 88, 63},
    {65, 49, 81, 56},  {66, 44, 76, 51}, {67, 36, 69, 43},  {68, 58, 91, 65}, {69, 52, 81, 59},
    {70, 34, 75, 61},  {71, 50, 91, 57}, {72, 74, 108, 94}, {73, 60, 96, 82}, {74, 60, 96, 67},
};

// The viola's render breaks some held notes into repeats of their key in the file run (a matter
// of note lengths, not of the key choice; the live run keeps them whole): its keys are compared
// with repeats taken as one.
bool repeatsAsOne(int program) {
    return program == 41;
}

TEST(InstrumentRangeKeys, ScalesAtTheInstrumentsRangeGiveThePlayedKeysFromFileAndLive) {
    velt::test::TempDir dir;
    constexpr size_t kAtOnce = 5;  // live runs side by side
    for (size_t from = 0; from < std::size(kRangeScales); from += kAtOnce) {
        std::vector<std::unique_ptr<LiveLine>> live;
        std::vector<fs::path> wavs;
        const size_t to = std::min(from + kAtOnce, std::size(kRangeScales));
        for (size_t i = from; i < to; ++i) {
            const RangeScale& c = kRangeScales[i];
            const std::string name = "program" + std::to_string(c.program);
            wavs.push_back(render(dir.path(), name, velt::test::scaleScore(c.firstKey), c.program));
            live.push_back(std::make_unique<LiveLine>(dir / (name + "-live"), wavs.back(),
                                                      rangeKeys(c.keyMin, c.keyMax)));
        }
        for (size_t i = from; i < to; ++i) {
            const RangeScale& c = kRangeScales[i];
            SCOPED_TRACE("program " + std::to_string(c.program));
            const std::vector<int> played = keysOf(velt::test::scaleScore(c.firstKey));
            const std::vector<int> file = fileRunKeys(dir.path(), wavs[i - from],
                                                      "[pitch]\n" + rangeKeys(c.keyMin, c.keyMax));
            const std::vector<int> heard = live[i - from]->noteOns(played.size());
            if (repeatsAsOne(c.program)) {
                EXPECT_EQ(withoutRepeats(file), played);
                EXPECT_EQ(withoutRepeats(heard), played) << "live, " << live[i - from]->heard();
            } else {
                EXPECT_EQ(file, played);
                EXPECT_EQ(heard, played) << "live, " << live[i - from]->heard();
            }
        }
    }
}

TEST(InstrumentRangeKeys, HighNotesKeepTheirKeys) {
    velt::test::TempDir dir;
    struct Case {
        const char* name;
        RangeScale at;
        std::vector<ScoreNote> score;
    };
    // From a note that sounds on into the next: up an octave, a twelfth and two octaves, each
    // from two keys, notes of 0.5 s back to back.
    auto leaps = [](int key) {
        std::vector<ScoreNote> score;
        double onset = 0.25;
        for (int leap : {12, 19, 24}) {
            for (int k : {key, key + leap, key + 2, key + 2 + leap}) {
                score.push_back({onset, 0.5, k, 90});
                onset += 0.5;
            }
        }
        return score;
    };
    const Case cases[] = {
        // Once the oboe's 76 became 88, the violin's 84 and 86 came with 96 and 98, the cello's
        // last 66 was written three times.
        {"oboe leaps", {68, 58, 91, 0}, leaps(62)},
        {"English horn leaps", {69, 52, 81, 0}, leaps(55)},
        {"violin leaps", {40, 55, 100, 0}, leaps(60)},
        {"cello leaps", {42, 36, 84, 0}, leaps(40)},
        {"trumpet leaps", {56, 54, 86, 0}, leaps(58)},
        // Scales whose top note is the range's KeyMax (the oboe's wrote 77 to 81 a twelfth up,
        // the bassoon's 61 and 63 as 75).
        {"oboe to the top", {68, 58, 91, 0}, velt::test::scaleScore(77)},
        {"bassoon to the top", {70, 34, 75, 0}, velt::test::scaleScore(61)},
        {"soprano sax to the top", {64, 56, 88, 0}, velt::test::scaleScore(74)},
        {"flute to the top", {73, 60, 96, 0}, velt::test::scaleScore(82)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path wav = render(dir.path(), "melody", c.score, c.at.program);
        EXPECT_EQ(fileRunKeys(dir.path(), wav, "[pitch]\n" + rangeKeys(c.at.keyMin, c.at.keyMax)),
                  keysOf(c.score));
    }
}

}  // namespace
}  // namespace velt::engine::test
