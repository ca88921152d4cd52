// The tempo detected from piano renders does not depend on where within the first notes' lead-in
// the analysed range starts, nor changes when the start it detected is given back (a converted
// project run again with the detected settings).
#include <cmath>
#include <sstream>
#include <tuple>

#include "engine_fixtures.h"
#include "instrument_scales.h"
#include "piano_score.h"
#include "tempo_fixtures.h"

namespace velt::engine::test {
namespace {

struct Detected {
    std::string tempo;  // status fields 6 and 8, as written
    std::string start;
};

Detected detect(const fs::path& folder, const fs::path& audio, const std::string& start) {
    const fs::path project = writeProject(
        folder / "p.vpr", "[audio]\nAudioFile=" + audio.string() + "\nStartPoint=" + start +
                              "\n[midi]\nMidiFile=" + (folder / "out.mid").string() + "\n");
    const EngineRun result = runEngine(project, folder / "status.txt", folder / "command.txt");
    std::istringstream in(result.status);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    EXPECT_EQ(result.exitCode, 0);
    if (fields.size() < 8 || fields[0] != "100000.000") {
        ADD_FAILURE() << "status " << result.status;
        return {};
    }
    return {fields[5], fields[7]};
}

fs::path renderPiano(const fs::path& folder, const std::string& name,
                     const std::vector<velt::test::ScoreNote>& score) {
    const fs::path wav = folder / (name + ".wav");
    EXPECT_TRUE(velt::test::renderScore(score, folder, wav, 44100, 0));
    return wav;
}

TEST(TempoStart, StartsWithinTheLeadInAndTheDetectedStartGiveOneTempo) {
    velt::test::TempDir dir;
    // Fifteen notes at 120 BPM from 0.25 s (0.02, 0.041 and 0.063 s once gave 60 BPM where 0
    // and 0.042 gave 119.6, and the detected start given back 80 BPM).
    auto melody = velt::test::scaleScore(60);
    melody.pop_back();
    // A pickup eighth before the first bar line, then quarters and eighths at 100 BPM.
    std::vector<velt::test::ScoreNote> pickup = {{0.25, 0.25, 67, 90}};
    double at = 0.55;
    for (int bar = 0; bar < 6; ++bar) {
        for (int key : {72, 71, 69}) {
            pickup.push_back({at, 0.55, key, bar % 2 == 0 && key == 72 ? 110 : 85});
            at += 0.6;
        }
        pickup.push_back({at, 0.25, 67, 85});
        pickup.push_back({at + 0.3, 0.25, 65, 85});
        at += 0.6;
    }
    // A waltz at 80 BPM, its first bar 0.25 s in.
    const fs::path waltz = dir / "waltz_late.wav";
    const auto padded = runCommand(
        "sox " +
        shellQuote(testing::RenderBars(dir / "waltz", "wav", 80, 3, 12, testing::kWaltz).string()) +
        " " + shellQuote(waltz.string()) + " pad 0.25 2>&1");
    ASSERT_EQ(padded.exitCode, 0) << padded.output;
    struct Case {
        const char* name;
        fs::path audio;
    };
    const Case cases[] = {
        {"melody", renderPiano(dir.path(), "melody", melody)},
        {"waltz", waltz},
        {"pickup", renderPiano(dir.path(), "pickup", pickup)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Detected first = detect(dir.path(), c.audio, "0");
        for (int ms = 10; ms <= 100; ms += 10) {
            const Detected moved = detect(dir.path(), c.audio, std::to_string(ms / 1000.0));
            EXPECT_EQ(moved.tempo, first.tempo) << "start " << ms << " ms";
            EXPECT_EQ(moved.start, first.start) << "start " << ms << " ms";
        }
        const Detected again = detect(dir.path(), c.audio, first.start);
        EXPECT_EQ(again.tempo, first.tempo) << "the detected start given back";
    }
}

// A start chosen inside the music (not in its lead-in) is where the detected timing begins: the
// notes sounding there are its first onset. Measured against the audio before, a held or
// re-struck note there was none, and the start jumped seconds ahead to the next clear attack
// (a guitar from 0.6 s: 3.01 s, seven notes lost) or too few onsets were left (a cello: -9.036).
TEST(TempoStart, AStartInsideTheMusicStaysWhereItIs) {
    velt::test::TempDir dir;
    // Seventeen notes in 250 ms slots from 0.25 s, some keys struck two or three times.
    std::vector<velt::test::ScoreNote> melody;
    const int steps[] = {0, 2, 4, 4, 4, 5, 7, 7, 0, 12, 11, 9, 7, 5, 4, 2, 0};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const bool repeated = i + 1 < std::size(steps) && steps[i + 1] == steps[i];
        melody.push_back({0.25 + 0.25 * double(i), repeated ? 0.19 : 0.22, 0, 100});
    }
    for (const auto& [name, program, base] :
         {std::tuple{"guitar", 24, 52}, std::tuple{"cello", 42, 48}}) {
        auto score = melody;
        for (size_t i = 0; i < score.size(); ++i) score[i].key = base + steps[i];
        const fs::path wav = dir / (std::string(name) + ".wav");
        ASSERT_TRUE(velt::test::renderScore(score, dir.path(), wav, 44100, program)) << name;
        for (double start : {0.6, 1.3}) {
            SCOPED_TRACE(std::string(name) + " from " + std::to_string(start) + " s");
            const Detected detected = detect(dir.path(), wav, std::to_string(start));
            ASSERT_FALSE(detected.start.empty());
            // Within a beat of the chosen start (a bar line may lie a little before it).
            EXPECT_LT(std::abs(std::stod(detected.start) - start), 0.5) << detected.start;
        }
    }
}

}  // namespace
}  // namespace velt::engine::test
