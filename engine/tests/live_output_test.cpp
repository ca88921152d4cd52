// The live devices on their own, with a live state made here: engine events as the output device
// gets them, part 0's set-up and program, the reset at the finish; frames from the capture
// device in either direction, and the capture stopped at the finish.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/block_reader.h"
#include "audio/wave_header.h"
#include "engine_fixtures.h"
#include "file_handle.h"
#include "live/live_io.h"
#include "platform/midi_out/midi_out.h"
#include "platform/wave_io/fake_wave_in.h"

namespace velt::engine::test {
namespace {

using Messages = std::vector<std::vector<uint8_t>>;

class LiveOutput : public ::testing::Test {
  protected:
    platform::midi_out::RecordingMidiOut devices;
    LiveState live;

    void SetUp() override {
        platform::midi_out::useDevices(&devices);
        ASSERT_EQ(OpenLiveOutput(live, 0), 0);
        ASSERT_NE(live.output, 0);
        devices.events.clear();
    }
    void TearDown() override {
        CloseLiveOutput(live);
        platform::midi_out::useDevices(nullptr);
    }

    // The messages sent since the last clear, a reset shown as {0xFF}.
    Messages sent() const {
        Messages messages;
        for (const auto& event : devices.events) {
            using Kind = platform::midi_out::RecordingMidiOut::Event::Kind;
            if (event.kind == Kind::Message) messages.push_back(event.bytes);
            if (event.kind == Kind::Reset) messages.push_back({0xFF});
        }
        return messages;
    }
};

TEST_F(LiveOutput, EventsAsTheDeviceGetsThem) {
    NoteMappingParams mapping;
    mapping.transpose = 12;
    mapping.compressed = true;  // velocities as measured
    struct Case {
        const char* name;
        int status, data1, data2, channel;
        Messages expected;
    };
    const Case cases[] = {
        {"note on, transposed", 0x90, 60, 100, 2, {{0x92, 72, 100}}},
        {"note off, velocity held to 1", 0x80, 60, 0, 2, {{0x82, 72, 1}}},
        {"controller held to 127", 0xB0, 7, 300, 0, {{0xB0, 7, 127}}},
        {"pitch bend on channel 16", 0xE0, 0, 64, 15, {{0xEF, 0, 64}}},
        {"one data byte, held to 127", 0xC0, 200, -1, 3, {{0xC3, 127}}},
        {"chord name: file only", 0xFF, 0, 0, 0, {}},
        {"tempo: file only", 0x51, 500, 0, 0, {}},
        {"no channel: dropped", 0x90, 60, 100, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.events.clear();
        int delta = 7;
        SendLiveEvent(live, mapping, delta, c.status, c.data1, c.data2, c.channel);
        EXPECT_EQ(sent(), c.expected);
        EXPECT_EQ(delta, c.channel < 0 ? 7 : 0) << "a device event is sent at once";
    }
}

TEST_F(LiveOutput, PartSetupProgramsAndReset) {
    struct Case {
        const char* name;
        LivePart part;
        Messages setup;    // program and pan
        Messages program;  // program 200 sent later
    };
    const Case cases[] = {
        {"channel 3", {2, 33}, {{0xC2, 33}, {0xB2, 10, 64}}, {{0xC2, 127}}},
        {"drums: program 0", {9, 38}, {{0xC9, 0}, {0xB9, 10, 64}}, {{0xC9, 0}}},
        {"no channel", {-1, 33}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.events.clear();
        SendLivePartSetup(live, c.part);
        EXPECT_EQ(sent(), c.setup);
        devices.events.clear();
        SendLiveProgram(live, c.part, 200);
        EXPECT_EQ(sent(), c.program);
    }
    devices.events.clear();
    CloseLiveOutput(live);
    EXPECT_EQ(sent(), Messages{{0xFF}}) << "the device is reset before it is closed";
    EXPECT_EQ(live.output, 0);
    SendLiveProgram(live, {0, 1}, 1);  // a closed device: nothing sent
    EXPECT_EQ(sent(), Messages{{0xFF}});
}

// The frame is the newest blockLength samples, or those that end at a given sample, newest last
// (as a file run's block); samples[0] is not part of it, and a device that delivers nothing more
// leaves it alone.
class LiveInput : public ::testing::Test {
  protected:
    platform::wave_in::FakeWaveIn input;
    LiveState live;

    void SetUp() override { platform::wave_in::useDevices(&input); }
    void TearDown() override {
        CloseLiveInput(live);
        platform::wave_in::useDevices(nullptr);
    }
};

TEST_F(LiveInput, FramesInOrderThenCaptureStops) {
    ASSERT_EQ(OpenLiveInput(live, 0), 0);
    ASSERT_TRUE(input.capturing);
    std::vector<int16_t> captured(300);
    for (size_t i = 0; i < captured.size(); ++i) captured[i] = int16_t(i % 2 ? -int(i) : int(i));
    input.deliver(captured);

    std::vector<int> samples(5, -1);
    EXPECT_EQ(ReadLiveSamples(live, {4, 0}, samples), 299);
    EXPECT_EQ(samples, (std::vector<int>{-1, 296, -297, 298, -299}));
    EXPECT_EQ(live.lastEnd, 300);

    struct Case {
        int64_t end;
        int peak;
        std::vector<int> samples;
    };
    const Case cases[] = {
        {200, 199, {-1, 196, -197, 198, -199}},  // an earlier frame
        {2, 1, {-1, 0, 0, 0, -1}},  // begins before the capture: silence first, as in a file run
        {302, 299, {-1, 298, -299, 0, 0}},  // past the newest samples read: silence
        {400, 0, {-1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        std::vector<int> at(5, -1);
        EXPECT_EQ(ReadLiveFrameAt(live, {4, 0}, c.end, at), c.peak);
        EXPECT_EQ(at, c.samples);
        EXPECT_EQ(live.lastEnd, 300) << "reading a frame again moves nothing";
    }
    input.finish();
    std::vector<int> untouched(5, -1);
    EXPECT_EQ(ReadLiveSamples(live, {4, 0}, untouched), 0);
    EXPECT_EQ(untouched, std::vector<int>(5, -1)) << "nothing more captured";

    CloseLiveInput(live);
    EXPECT_FALSE(input.capturing);
    EXPECT_EQ(live.input, 0);
    EXPECT_EQ(ReadLiveSamples(live, {4, 0}, untouched), 0) << "no capture device";
}

// A frame that begins before the capture reads as a file run's block that begins before the
// data: silence first, then the first samples (the same samples in a WAV file made by sox).
TEST_F(LiveInput, FrameBeforeTheCaptureIsTheFileRunsBlockBeforeTheData) {
    velt::test::TempDir dir;
    std::vector<int16_t> captured(100);
    for (size_t i = 0; i < captured.size(); ++i)
        captured[i] = int16_t(i % 2 ? -1000 * int(i) : 1000 * int(i + 1));
    velt::test::writeFile(dir / "samples.raw",
                          std::string(reinterpret_cast<const char*>(captured.data()),
                                      captured.size() * sizeof(int16_t)));
    ASSERT_EQ(runCommand("sox -t raw -r 44100 -e signed -b 16 -c 1 " +
                         shellQuote((dir / "samples.raw").string()) + " " +
                         shellQuote((dir / "samples.wav").string()))
                  .exitCode,
              0);
    FileHandle wav(std::fopen((dir / "samples.wav").string().c_str(), "rb"));
    ASSERT_TRUE(wav);
    const WaveHeader header = ReadWaveFileHeader(wav.get());
    BlockLayout layout;
    layout.dataOffset = header.dataOffset - kFirstSampleAfterDataTag + 8;  // the first sample
    layout.endOfData = header.endOfData;
    layout.blockLength = 4;
    layout.blockBytes = 8;
    std::vector<unsigned char> buffer;
    std::vector<int> fromFile(5, -1);
    const int filePeak =
        ReadFileBlock(wav.get(), layout, layout.dataOffset - 2 * 2, buffer, fromFile);

    ASSERT_EQ(OpenLiveInput(live, 0), 0);
    input.deliver(captured);
    std::vector<int> newest(5, -1);
    ReadLiveSamples(live, {4, 0}, newest);
    std::vector<int> fromCapture(5, -1);
    EXPECT_EQ(ReadLiveFrameAt(live, {4, 0}, 2, fromCapture), filePeak);
    EXPECT_EQ(fromCapture, fromFile);
    EXPECT_EQ(fromFile, (std::vector<int>{-1, 0, 0, 1000, -1000}));
}

}  // namespace
}  // namespace velt::engine::test
