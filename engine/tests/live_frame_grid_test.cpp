// The live frame grid against the file run: for an amount of audio heard, the frames that are
// due start where a file run of the same audio starts its blocks, each once and in order, and a
// run far behind skips to the newest frame whose audio has come.

#include "live/live_frame_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "driver/analysis_steps.h"
#include "driver/run_conversion.h"
#include "engine_fixtures.h"

namespace velt::engine::test {
namespace {

// The blocks of a file run of a WAV file: where each starts, in samples from the first sample of
// the data chunk (8 bytes after its tag), with the run's block length and hop, read from the
// run's own block loop.
struct FileRunBlocks {
    std::vector<int64_t> starts;
    int64_t blockLength = 0;
    double hop = 0;
    double liveHop = 0;  // the hop a live run of the same project takes (LiveRunHop)
};

FileRunBlocks fileRunBlocks(const fs::path& dir, const fs::path& wav, const std::string& keys) {
    FileRunBlocks blocks;
    const fs::path project =
        writeProject(dir / "grid.vpr", timedProject(wav, dir / "grid.mid", keys));
    resetRun();
    run().files.status.path = (dir / "status.txt").string();
    run().files.command = (dir / "command.txt").string();  // polled, never written
    try {
        ReadProject(project.string());
        SetUpAnalysis();
    } catch (const RunOutcome& outcome) {
        ADD_FAILURE() << "set-up ended the run: " << outcome.type << "." << outcome.detail;
        resetRun();
        return blocks;
    }
    const Geometry& g = run().geo();
    blocks.blockLength = g.blockLength;
    blocks.hop = g.hopSamples;
    blocks.liveHop = LiveRunHop(run());
    const int64_t firstSample = g.dataOffset - kFirstSampleAfterDataTag + 8;
    for (BlockPosition at = FirstBlock(); at.byte < g.endByte;) {
        blocks.starts.push_back((at.byte - firstSample) / g.bytesPerFrame);
        AnalyseBlock(at);
    }
    resetRun();
    return blocks;
}

// Heard amounts in order, and what each makes due: the file run's block numbers, and how many
// frames the grid skipped to get there.
struct Row {
    const char* what;
    int64_t heard;
    std::vector<size_t> due;
    int64_t skipped = 0;
};

void walk(LiveFrameGrid& grid, const std::vector<Row>& rows, const FileRunBlocks& file) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(grid.catchUp(row.heard), row.skipped);
        std::vector<int64_t> starts;
        while (const auto end = grid.takeDue(row.heard)) {
            EXPECT_LE(*end, row.heard) << "a frame whose audio has all come";
            starts.push_back(*end - grid.blockLength());
            if (starts.size() > 5000) break;  // a grid that never stops
        }
        std::vector<int64_t> expected;
        for (size_t block : row.due) expected.push_back(file.starts.at(block));
        EXPECT_EQ(starts, expected);
    }
}

TEST(LiveFrameGrid, FramesAreTheFileRunsBlocksAsTheirAudioComes) {
    velt::test::TempDir dir;
    const fs::path wav = makeWav(dir / "tone.wav", 44100, 16, 1, "3 sine 440 vol 0.5");
    // The default timing (a hop of whole samples) and one whose hop has a fraction, so that the
    // rounding of the summed hops is the file run's.
    for (const char* keys : {"", "[timing]\nTempo=97\nChordRes=3\n"}) {
        SCOPED_TRACE(keys);
        const FileRunBlocks file = fileRunBlocks(dir.path(), wav, keys);
        ASSERT_GT(file.starts.size(), 20u);
        EXPECT_EQ(file.liveHop, file.hop) << "a live run takes the file run's hop";
        EXPECT_EQ(file.starts.front(), kLiveGridStartSamples) << "the first block's start";
        const int64_t length = file.blockLength;
        auto endOf = [&](size_t block) { return file.starts.at(block) + length; };
        // The first block whose start lies more than a second after block 4's.
        size_t far = 4;
        while (far + 1 < file.starts.size() && file.starts[far] - file.starts[4] <= 44100) ++far;
        ASSERT_LT(far + 1, file.starts.size()) << "the audio reaches a second past block 4";
        const auto halfHop = int64_t(file.hop / 2);

        LiveFrameGrid grid(file.liveHop, length);
        walk(grid,
             {{"nothing heard", 0, {}},
              {"a sample short of the first block", endOf(0) - 1, {}},
              {"the first block's audio", endOf(0), {0}},
              {"the audio of three more and a little", endOf(3) + 5, {1, 2, 3}},
              {"nothing new", endOf(3) + 5, {}},
              {"a second behind: only the newest frame",
               endOf(far) + halfHop,
               {far},
               int64_t(far) - 4},
              {"then on as before", endOf(far + 1), {far + 1}}},
             file);
    }
}

// Far behind by frames rather than by time: with a hop of 10 samples a thousand frames are less
// than a second of audio. One sample short of either limit, every frame is analysed.
TEST(LiveFrameGrid, SkipsWhenMoreThanASecondOrAThousandFramesBehind) {
    struct Case {
        const char* what;
        double hop;
        int64_t behind;  // samples from the next frame's end to the audio heard
        int64_t skipped;
    };
    const Case cases[] = {
        {"a second at a 441-sample hop", 441, 44100, 0},
        {"just over a second", 441, 44101, 100},
        {"a thousand frames of 10 samples", 10, 10000, 0},
        {"just over a thousand frames", 10, 10005, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveFrameGrid grid(c.hop, 100);
        const int64_t heard = kLiveGridStartSamples + 100 + c.behind;
        EXPECT_EQ(grid.catchUp(heard), c.skipped);
        int64_t due = 0;
        while (grid.takeDue(heard)) ++due;
        EXPECT_EQ(due, c.behind / int64_t(c.hop) + 1 - c.skipped) << "the frames still due";
    }
}

TEST(LiveFrameGrid, HopIsTheFileRunsHeldToASampleAndTenSeconds) {
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    struct Case {
        double fileRunHop;
        double hop;
    };
    for (const Case& c :
         {Case{689.0625, 689.0625}, Case{0.25, 1}, Case{0, 1}, Case{-3, 1}, Case{441000, 441000},
          Case{1e9, 441000}, Case{notANumber, 441}, Case{infinite, 441}}) {
        SCOPED_TRACE(c.fileRunHop);
        EXPECT_EQ(LiveGridHop(c.fileRunHop), c.hop);
    }
}

}  // namespace
}  // namespace velt::engine::test
