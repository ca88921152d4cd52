// Reading the project file and setting the run up: key matching, number reading, clamps, the
// single-key mode and the derived geometry on the stage functions with their inputs built
// directly; the whole set-up (a real WAV, outcomes, the status line) through ReadProject.
#include <cmath>
#include <tuple>

#include "analysis/bank_params.h"
#include "driver/analysis_steps.h"
#include "engine_fixtures.h"
#include "project/key_range.h"
#include "project/project_keys.h"
#include "project/project_text.h"
#include "project/run_geometry.h"

namespace velt::engine::test {
namespace {

// Checks how a project is read and how a run is set up, at three levels. The lowest level covers
// the text readers: ParseLeadingInt and ParseLeadingDouble, and the ProjectText readInt,
// readDouble and readString calls. Next, settle replays the stage functions in set-up's order over
// a Settled record, with the audio layout given directly, and turns a thrown StageFailure into
// that record's outcome. Last, the ProjectSetUp fixture writes a real WAV and a project into a
// temporary folder, calls setUpProject, and then reads the run's settings, geometry, status and
// analysis through run().
TEST(ProjectText, NumbersReadLikeTheCLibraryWhateverTheLocale) {
    struct Case {
        const char* text;
        int integer;
        double decimal;
    };
    // Shows the readers' rules. Leading blanks and a sign are read and trailing junk is dropped.
    // No digits gives 0. A decimal comma reads as a point, while the integer stops at it. The
    // integer saturates at the int limits, 2147483647 and -2147483648, while the double keeps the
    // full value.
    const Case cases[] = {
        {"42", 42, 42},
        {"  -7xyz", -7, -7},
        {"+3", 3, 3},
        {"abc", 0, 0},
        {"", 0, 0},
        {"439,5", 439, 439.5},
        {"439.5", 439, 439.5},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    for (const Case& c : cases) {
        // Labels any failed expectation with the input text, so a failing row in the table can be
        // told apart.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLeadingInt(c.text), c.integer);
        EXPECT_DOUBLE_EQ(ParseLeadingDouble(c.text), c.decimal);
    }
}

TEST(ProjectText, KeysMatchAnywhereLastLineWinsAndCrLfReadsAsLf) {
    // CRLF endings throughout, a key preceded by junk on its line, a repeated key, and empty
    // values, so that each reader rule meets one line built for it.
    ProjectText text(
        "[pitch]\r\nReferencePitch=439,5\r\n"
        "junk before KeyMin=40\r\n"
        "KeyMax=70\r\nKeyMax=72\r\n"
        "AudioFile=\r\n"
        "AudioFile=/music/a.wav\r\n"
        "  MidiFile=\r\n");
    double pitch = 0;
    int keyMin = 0, keyMax = 0;
    // midi starts non-empty so that the check below proves an empty value overwrites the setting
    // rather than leaving it alone.
    std::string audio, midi = "unchanged";
    EXPECT_TRUE(text.readDouble("ReferencePitch=", pitch));
    EXPECT_DOUBLE_EQ(pitch, 439.5);
    // KeyMin is found after "junk before" on the same line, so a key need not start the line.
    EXPECT_TRUE(text.readInt("KeyMin=", keyMin));
    EXPECT_EQ(keyMin, 40);
    // Two KeyMax lines exist; the later one, 72, is the value read.
    EXPECT_TRUE(text.readInt("KeyMax=", keyMax));
    EXPECT_EQ(keyMax, 72);
    // The bare "AudioFile=" line is too short to count; the CR never reaches the path.
    EXPECT_TRUE(text.readString("AudioFile=", 11, audio));
    EXPECT_EQ(audio, "/music/a.wav");
    // Passes the length test with nothing after the key: the setting becomes empty.
    EXPECT_TRUE(text.readString("MidiFile=", 10, midi));
    EXPECT_EQ(midi, "");
    // A key that never appears makes readInt return false and leaves the output at 5.
    int untouched = 5;
    EXPECT_FALSE(text.readInt("Gain=", untouched));
    EXPECT_EQ(untouched, 5);
}

// A file run's settings and geometry as set-up settles them, in set-up's order, for an audio
// layout given directly. The projects give tempo, metre and chord resolution, so no detection
// runs; a stage that cannot go on gives its outcome.
struct AudioLayout {
    int sampleRate = 44100;
    int bitsPerSample = 16;
    int channels = 1;
    // Byte 68 is where sample data starts, the same offset that the real WAV's start and end bytes
    // are measured from further down.
    int64_t dataOffset = 68;
    // Only the length of the data comes from this. With the defaults, 1 s x 44100 x 1 channel x 2
    // bytes is 88200 bytes, so endOfData is 68 + 88200 = 88268.
    double seconds = 1;
};

struct Settled {
    // Stays default-built, with type 0, unless a stage throws; then it holds that stage's outcome.
    RunOutcome outcome;
    ProjectSettings s;
    Geometry g;
    // One byte per key, kKeyCount long. It is left empty when any stage fails, because KeyMask is
    // the last step.
    std::vector<uint8_t> keyMask;
};

// Copies what ReadProjectKeys decided (the settings, single-key mode, reserved bytes, part
// activity and live run) into the record, then fills the audio fields as a WAV header would before
// any stage runs. The stages read and write the same settings and geometry, so each sees the
// values earlier ones settled. The first failure skips all later stages.
Settled settle(const std::string& project, const AudioLayout& audio = {}) {
    Settled out;
    const ProjectReading reading = ReadProjectKeys(ProjectText(project));
    ProjectSettings& s = out.s;
    Geometry& g = out.g;
    s = reading.settings;
    g.singleKeyMode = reading.singleKeyMode;
    g.reservedBytes = reading.reservedBytes;
    g.partActive = reading.partActive;
    g.liveRun = reading.liveRun;
    // The filter counts only when one is named (not -1) and the pitch mode is not 1.
    g.filterInUse = s.Filter != -1 && s.PitchMode != 1;
    g.riffFile = true;
    g.sampleRate = audio.sampleRate;
    g.bitsPerSample = audio.bitsPerSample;
    g.channels = audio.channels;
    g.dataOffset = audio.dataOffset;
    // bitsPerSample / 8 is integer division: 16 bits gives 2 bytes a sample.
    g.dataLength =
        int64_t(audio.seconds * audio.sampleRate) * audio.channels * (audio.bitsPerSample / 8);
    g.endOfData = g.dataOffset + g.dataLength;
    try {
        ApplyInputDefaults(s, g.liveRun);
        CheckAudioLayout(g);
        TakeAudioLayout(s, g);
        ResolvePartOutput(s, g);
        ClampSettings(s, g);
        ResolveKeyRange(s, g);
        DeriveBlockGeometry(s, g);
        // BeginFileTiming's result is handed straight to FinishTiming, so the two must stay paired
        // and in this order.
        FinishTiming(s, g, BeginFileTiming(s, g));
        CheckMidiTiming(g);
        SettleKeyConstraint(s);
        out.keyMask = KeyMask(s, g.singleKeyMode, kKeyCount);
    } catch (const StageFailure& failure) {
        out.outcome = failure.outcome;
    }
    return out;
}

// Wraps extra key lines in timedProject with fixed audio and MIDI paths. timedProject supplies
// tempo, metre and chord resolution, so settle never needs detection.
std::string project(const std::string& extra) {
    return timedProject("/music/a.wav", "/music/a.mid", extra);
}

// One field per row, reached through a pointer to member. Out-of-range values either stop at an
// edge (StereoPan 150 to 100, Gain 5000 to 999, KeyMax 200 to 127) or fall back to a default
// (Controller 128 to 11, Transpose 200 to 0). An empty project shows the defaults KeyMin 28,
// KeyMax 85 and Compress 1. A KeyMax below KeyMin is raised to KeyMin, and a bad KeySignature also
// switches Constrain off.
TEST(ProjectKeys, KeyClampsTable) {
    struct Case {
        const char* project;
        int ProjectSettings::*field;
        int expected;
    };
    const Case cases[] = {
        {"StereoPan=150\n", &ProjectSettings::StereoPan, 100},
        {"StereoPan=-3\n", &ProjectSettings::StereoPan, 0},
        {"KeySignature=9\nConstrain=1\n", &ProjectSettings::KeySignature, 0},
        {"KeySignature=9\nConstrain=1\n", &ProjectSettings::Constrain, 0},
        {"InputThreshold=40000\n", &ProjectSettings::InputThreshold, 0},
        {"OutputThreshold=0\n", &ProjectSettings::OutputThreshold, 5},
        {"OutputThreshold=80\n", &ProjectSettings::OutputThreshold, 63},
        {"PitchMode=200\n", &ProjectSettings::PitchMode, 128},
        {"Controller=128\n", &ProjectSettings::Controller, 11},
        {"PitchMode=1\nBrightness=-1\n", &ProjectSettings::Brightness, 74},
        {"Brightness=20\n", &ProjectSettings::Brightness, 0},  // only single-line runs
        {"Transpose=200\n", &ProjectSettings::Transpose, 0},
        {"Speed=0\n", &ProjectSettings::Speed, 100},
        {"Gain=5000\n", &ProjectSettings::Gain, 999},
        {"VelocityOn=7\n", &ProjectSettings::VelocityOn, 1},
        {"Sensitivity=9\n", &ProjectSettings::Sensitivity, 1},
        {"Compress=5\n", &ProjectSettings::Compress, 0},
        {"", &ProjectSettings::Compress, 1},
        {"KeyMin=0\n", &ProjectSettings::KeyMin, 1},
        {"", &ProjectSettings::KeyMin, 28},
        {"", &ProjectSettings::KeyMax, 85},
        {"KeyMin=60\nKeyMax=50\n", &ProjectSettings::KeyMax, 60},
        {"KeyMax=200\n", &ProjectSettings::KeyMax, 127},
        {"KeyMin=300\n", &ProjectSettings::KeyMin, 127},
        {"MinimumLength=0\n", &ProjectSettings::MinimumLength, 2},
        {"TimeSignatureDenominator=9\n", &ProjectSettings::TimeSignatureDenominator, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        const Settled settled = settle(project(c.project));
        // Stops this row when a stage failed, since the settings would then be only partly
        // settled.
        ASSERT_EQ(settled.outcome.type, 0);
        EXPECT_EQ(settled.s.*c.field, c.expected);
    }
}

// Decimal keys: values that are no number, infinite or far out of range are held to the key's
// range as they are read, before anything converts them to an integer.
TEST(ProjectKeys, DecimalKeyClampsTable) {
    // Only ReadProjectKeys and ClampSettings run, so these rows show the bounds themselves.
    // Resolution stays within -7..7; "nan" and the overflowing 1e400 become -1, and "text" reads
    // as 0. ReferencePitch stays within 427.5..452.8, with nan giving 440. Tempo stays within
    // 0..1e9, and negative or nan gives 0.
    struct Case {
        const char* project;
        double ProjectSettings::*field;
        double expected;
    };
    const Case cases[] = {
        {"Resolution=1e20\n", &ProjectSettings::Resolution, 7},
        {"Resolution=99999999999999999999\n", &ProjectSettings::Resolution, 7},
        {"Resolution=7,5\n", &ProjectSettings::Resolution, 7},
        {"Resolution=2,5\n", &ProjectSettings::Resolution, 2.5},
        {"Resolution=-1e20\n", &ProjectSettings::Resolution, -7},  // automatic, but not -1
        {"Resolution=-2\n", &ProjectSettings::Resolution, -2},
        {"Resolution=nan\n", &ProjectSettings::Resolution, -1},
        {"Resolution=1e400\n", &ProjectSettings::Resolution, -1},
        {"Resolution=text\n", &ProjectSettings::Resolution, 0},
        {"ReferencePitch=1e20\n", &ProjectSettings::ReferencePitch, 452.8},
        {"ReferencePitch=-1e20\n", &ProjectSettings::ReferencePitch, 427.5},
        {"ReferencePitch=nan\n", &ProjectSettings::ReferencePitch, 440},
        {"Tempo=1e20\n", &ProjectSettings::Tempo, 1e9},
        {"Tempo=-1\n", &ProjectSettings::Tempo, 0},
        {"Tempo=nan\n", &ProjectSettings::Tempo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        ProjectSettings s = ReadProjectKeys(ProjectText(project(c.project))).settings;
        // An empty Geometry is enough, because none of the clamps tested here depend on the audio
        // layout.
        ClampSettings(s, Geometry{});
        // An exact compare works because each expected value is a literal bound or default, not a
        // computed one.
        EXPECT_EQ(s.*c.field, c.expected);
    }
}

TEST(ProjectKeys, KeyMaxStaysBelowHalfTheSampleRate) {
    // At 8000 Hz the highest usable frequency is 4000 Hz, so KeyMax 120 cannot stand.
    const Settled settled = settle(project("KeyMax=120\nKeyMax0=120\n"), {.sampleRate = 8000});
    ASSERT_EQ(settled.outcome.type, 0);
    // 12 x log2(4000 / 440) + 69 = 107.2
    EXPECT_EQ(settled.s.KeyMax, 107);
    // KeyMax0 is held to the same bound as KeyMax.
    EXPECT_EQ(settled.s.KeyMax0, 107);
    EXPECT_EQ(NyquistKey(8000, 440), 107);
}

TEST(ProjectKeys, DecimalCommaReferencePitch) {
    EXPECT_DOUBLE_EQ(settle(project("ReferencePitch=439,5\n")).s.ReferencePitch, 439.5);
    // 500 is above the pitch range and stops at its top, 452.8.
    EXPECT_DOUBLE_EQ(settle(project("ReferencePitch=500\n")).s.ReferencePitch, 452.8);
}

// Channel 10 with a MidiPat becomes single-key mode on key 38. That mode forces pitch mode 0,
// transpose 0 and output threshold 1, keeps one slot, and uses a fixed block of int(0.04269 x
// 44100) = int(1882.63) = 1882 samples.
TEST(ProjectKeys, DrumChannelMakesSingleKeyModeOnTheDrumKey) {
    const Settled settled =
        settle(project("Channel=10\nPitchMode=30\nMidiPat=38\nActive0=1\nTranspose=5\n"));
    ASSERT_EQ(settled.outcome.type, 0);
    EXPECT_TRUE(settled.g.singleKeyMode);
    EXPECT_EQ(settled.s.PitchMode, 0);
    EXPECT_EQ(settled.s.KeyMin, 38);
    EXPECT_EQ(settled.s.KeyMax, 38);
    EXPECT_EQ(settled.s.Transpose, 0);
    EXPECT_EQ(settled.s.OutputThreshold, 1);
    // The geometry's channel is zero-based: project channel 10 becomes 9.
    EXPECT_EQ(settled.g.partChannel, 9);
    EXPECT_EQ(settled.g.reservedBytes, 7);
    EXPECT_EQ(settled.g.slotCount, 1);
    EXPECT_EQ(settled.g.blockLength, int(0.04269 * 44100));
    ASSERT_EQ(settled.keyMask.size(), size_t(kKeyCount));
    // Only key 38 stays enabled in the mask.
    for (int k = 0; k < kKeyCount; ++k) EXPECT_EQ(settled.keyMask[k], k == 38) << k;
}

TEST(ProjectKeys, PartZeroReservationAndChannel) {
    struct Case {
        const char* project;
        bool active;
        int reserved;
        int channel;
    };
    // An empty project counts part zero as active but reserves nothing. Active0=1 reserves 7
    // bytes. Channel=0 reserves nothing and gives channel -1. With MidiChan=5 beside Channel=3 the
    // channel is 4, one below MidiChan. An out-of-range Channel=40 reserves nothing.
    const Case cases[] = {
        {"", true, 0, 0},
        {"Active0=1\n", true, 7, 0},
        {"Active0=0\n", false, 0, 0},
        {"Active0=1\nChannel=0\n", true, 0, -1},
        {"Active0=1\nChannel=3\nMidiChan=5\n", true, 7, 4},
        {"Channel=40\n", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        const Settled settled = settle(project(c.project));
        ASSERT_EQ(settled.outcome.type, 0);
        EXPECT_EQ(settled.g.partActive, c.active);
        EXPECT_EQ(settled.g.reservedBytes, c.reserved);
        EXPECT_EQ(settled.g.partChannel, c.channel);
    }
}

// Constrain with a key signature masks the keys off the scale, and masks every key outside
// KeyMin..KeyMax.
TEST(ProjectKeys, ConstrainMasksKeysOutsideTheScale) {
    const Settled settled = settle(project("KeySignature=1\nConstrain=1\nKeyMin=60\nKeyMax=72\n"));
    ASSERT_EQ(settled.outcome.type, 0);
    // G major: G A B C D E F#
    const int expected[] = {1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1};
    for (int k = 60; k <= 72; ++k) EXPECT_EQ(settled.keyMask[k], expected[k - 60]) << k;
    // Keys just outside 60..72 are masked even where they belong to the scale.
    EXPECT_EQ(settled.keyMask[59], 0);
    EXPECT_EQ(settled.keyMask[73], 0);
    // A given key signature leaves AutoDetectKey at 0.
    EXPECT_EQ(settled.s.AutoDetectKey, 0);
    EXPECT_EQ(settled.s.KeySignature, 1);
}

TEST(ProjectKeys, MidiOutputBesideTheAudioUnlessNamed) {
    struct Case {
        const char* project;
        const char* midiPath;
        bool live;
    };
    // Without MidiFile the MIDI path is the audio path with a .mid extension. Without AudioFile
    // the run is live and MidiFile is used as given.
    const Case cases[] = {
        {"AudioFile=/music/sine_a4.wav\n", "/music/sine_a4.mid", false},
        {"AudioFile=/music/sine_a4.wav\nMidiFile=/out/b.mid\n", "/out/b.mid", false},
        {"MidiFile=/out/b.mid\n", "/out/b.mid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        const ProjectReading reading = ReadProjectKeys(ProjectText(c.project));
        EXPECT_EQ(reading.midiPath, c.midiPath);
        EXPECT_EQ(reading.liveRun, c.live);
    }
}

TEST(ProjectKeys, LiveRunsSettleTheirOwnDefaults) {
    struct Case {
        const char* project;
        int minimumLength;
        int controller;
        double beatsPerSecond;
        double resolution;
    };
    // No AudioFile: a live run. Without a tempo it goes at 120 BPM; AutoTiming is off. Its frames
    // are a file run's, and so is its minimum length; a single line has no expression controller.
    const Case cases[] = {
        {"", 2, 11, 2, 0},
        {"PitchMode=1\n", 2, 0, 2, 0},
        {"PitchMode=1\nMinimumLength=3\n", 3, 11, 2, 0},
        {"PitchMode=0\nMidiPat=38\n", 1, 0, 2, 0},
        {"Tempo=90\nResolution=3\nAutoTiming=1\n", 2, 11, 1.5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        // Only the reading and the live steps run here; no audio layout is involved.
        const ProjectReading reading = ReadProjectKeys(ProjectText(c.project));
        ASSERT_TRUE(reading.liveRun);
        ProjectSettings s = reading.settings;
        Geometry g;
        g.liveRun = true;
        g.singleKeyMode = reading.singleKeyMode;
        // Same order as a file run: input defaults first, then the clamps, then timing.
        ApplyInputDefaults(s, true);
        ClampSettings(s, g);
        // Every row here ends with Sensitivity 0.
        EXPECT_EQ(s.Sensitivity, 0);
        EXPECT_EQ(s.AutoTiming, 0);
        EXPECT_EQ(s.MinimumLength, c.minimumLength);
        EXPECT_EQ(s.Controller, c.controller);
        // BeginLiveTiming returns the resolution and sets beatsPerSecond: 90 BPM / 60 = 1.5, and
        // the 120 BPM fallback gives 2.
        EXPECT_EQ(BeginLiveTiming(s, g), c.resolution);
        EXPECT_EQ(g.beatsPerSecond, c.beatsPerSecond);
    }
}

// In these rows with d = 4, the hop is 22050 / 2^(resolution - 2 + subdivision). Resolution 3 with
// subdivision 0 gives 11025; resolution 2 with subdivision 2 gives 5512.5. Raising KeyMin by
// twelve, from 28 to 40, about halves the block, from 19651 to 9825 samples.
TEST(RunGeometry, GeometryOfKnownProjects) {
    struct Case {
        const char* project;
        int blockLength;
        double hop;
        double resolution;
        int subdivision;
        int slots;
    };
    // 120 BPM at 44100 Hz: 22050 samples a beat; a quarter beat (d = 4).
    const Case cases[] = {
        // Automatic resolution: trunc(log2(22050 / R) + 2.5), R = 17 periods of key 85.
        // trunc(7.53) is held to 6; the subdivision then rounds log2(hop / R) = 1.03 to 1.
        {"", 19651, 22050.0 / 32, 6, 1, 64},
        {"Resolution=3\nSensitivity=0\n", 19651, 22050.0 / 2, 3, 0, 4},
        {"Resolution=2\nSensitivity=2\nChordRes=1\n", 19651, 22050.0 / 4, 2, 2, 4},
        {"Resolution=4\nSensitivity=0\nKeyMin=40\n", 9825, 22050.0 / 4, 4, 0, 8},
        {"Resolution=4\nSensitivity=0\nTimeSignatureDenominator=3\n", 19651, 22050.0 / 2, 4, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        const Settled settled = settle(project(c.project));
        ASSERT_EQ(settled.outcome.type, 0);
        const Geometry& g = settled.g;
        EXPECT_EQ(g.blockLength, c.blockLength);
        // A block is stored as 2 bytes a sample, for this 16-bit mono layout.
        EXPECT_EQ(g.blockBytes, int64_t(c.blockLength) * 2);
        EXPECT_NEAR(g.hopSamples, c.hop, 1e-9);
        EXPECT_EQ(g.resolution, c.resolution);
        EXPECT_EQ(g.subdivisionExp, c.subdivision);
        EXPECT_EQ(g.slotCount, c.slots);
        // The sample buffer holds at least two samples beyond one block.
        EXPECT_GE(g.sampleBufferLength, g.blockLength + 2);
    }
}

// Each row pushes one timing value to where the run cannot go on. Tempo 1e9 is still within the
// clamp, and 0,001 is a tiny positive tempo. The failing stage gives outcome type 7, with a detail
// that differs per row.
TEST(RunGeometry, TimingThatNoMidiHeaderCanCarry) {
    struct Case {
        const char* project;
        int detail;
    };
    const Case cases[] = {
        {"Resolution=0\nSensitivity=0\nTimeSignatureDenominator=6\n", 24},
        {"Resolution=7\nSensitivity=7\nTimeSignatureDenominator=0\nSpeed=999\n", 25},
        {"Tempo=1000000000\nResolution=4\nSensitivity=0\n", 26},
        {"Tempo=0,001\nResolution=4\nSensitivity=0\n", 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        // Only the outcome matters here; the rest of the record is left part-settled.
        const RunOutcome outcome = settle(project(c.project)).outcome;
        EXPECT_EQ(outcome.type, 7);
        EXPECT_EQ(outcome.detail, c.detail);
    }
}

// The whole set-up of a file run: the real WAV, the outcomes and the status line.
class ProjectSetUp : public ::testing::Test {
  protected:
    // A fresh temporary folder per test holds the WAV, the project, the output and the status
    // file.
    velt::test::TempDir dir;
    // One second of a 440 Hz sine, mono, 16-bit at 44100 Hz. This is the default audio for setUp.
    fs::path wav = makeWav(dir / "sine_a4_44100hz_1s_mono.wav", 44100, 16, 1, "1 sine 440");

    // Rewrites p.vpr on every call, so a loop over rows reuses one project path. The audio
    // defaults to the fixture's WAV when none is passed.
    RunOutcome setUp(const std::string& extra, const fs::path& audio = {}) {
        fs::path project = writeProject(
            dir / "p.vpr", timedProject(audio.empty() ? wav : audio, dir / "out.mid", extra));
        return setUpProject(project, dir / "status.txt");
    }
};

TEST_F(ProjectSetUp, StatusReportsTheSettledKeyAndPitch) {
    const std::string keys = "KeySignature=1\nConstrain=1\nKeyMin=60\nKeyMax=72\n";
    // The key lines run together with the comma reference pitch. Only a set-up with outcome type 0
    // has a run worth reading.
    ASSERT_EQ(setUp(keys + "ReferencePitch=439,5\n").type, 0);
    EXPECT_EQ(run().status.keySignature, 1);
    EXPECT_DOUBLE_EQ(run().status.referencePitch, 439.5);
    // Key 61 (C sharp) lies off the G major scale; key 62 (D) lies on it.
    EXPECT_EQ(run().analysis.KeyEnabled[61], 0);  // the scale's mask reaches the analysis
    EXPECT_EQ(run().analysis.KeyEnabled[62], 1);
}

TEST_F(ProjectSetUp, TimeRangeFromStartAndEndPoints) {
    fs::path three = makeWav(dir / "sine_3s.wav", 44100, 16, 1, "3 sine 440");
    struct Case {
        const char* project;
        double start;
        double end;
    };
    // About 2.9988 s: (264600 - 106) / 2 / 44100 = 132247 / 44100.
    const double length = (3 * 44100 * 2 - 38 - 68) / 2.0 / 44100;  // canonical header offsets
    // A start past the end falls to 0, and an end before the start moves out to the length.
    // EntireAudio overrides both points, and a negative start becomes 0.
    const Case cases[] = {
        {"StartPoint=1\nEndPoint=2\n", 1, 2},
        {"StartPoint=1,5\n", 1.5, length},
        {"StartPoint=9\nEndPoint=2\n", 0, 2},
        {"StartPoint=2\nEndPoint=1\n", 2, length},
        {"StartPoint=1\nEndPoint=2\nEntireAudio=1\n", 0, length},
        {"StartPoint=-4\n", 0, length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        ASSERT_EQ(setUp(c.project, three).type, 0);
        const Geometry& g = run().geo();
        // Byte offsets round the time to samples. A start of 1.5 s gives 68 + 2 x 66150 = 132368.
        EXPECT_EQ(g.startByte, 68 + 2 * int64_t(std::trunc(44100 * c.start + 0.5)));
        EXPECT_EQ(g.endByte, 68 + 2 * int64_t(std::trunc(44100 * c.end + 0.5)));
        EXPECT_FLOAT_EQ(run().status.startTime, float(c.start));
    }
}

// Programs that analyse as a run does (the filter builder, the benchmarks) take their geometry
// from FileRunGeometry: it gives what the whole set-up of a project with the same settings gives.
TEST_F(ProjectSetUp, FileRunGeometryIsTheSetUpsGeometry) {
    struct Case {
        const char* project;
        int keyMin, keyMax;
        double tempo, resolution;
        int sensitivity;
    };
    // A resolution of -1 asks for the automatic one, and kKeyNotGiven stands where the project
    // names no Sensitivity.
    const Case cases[] = {
        {"KeyMin=21\nKeyMax=108\n", 21, 108, 120, -1, kKeyNotGiven},
        {"KeyMin=28\nKeyMax=85\n", 28, 85, 120, -1, kKeyNotGiven},
        {"KeyMin=48\nKeyMax=50\nTempo=95\n", 48, 50, 95, -1, kKeyNotGiven},
        {"KeyMin=30\nKeyMax=100\nTempo=200\nResolution=3\n", 30, 100, 200, 3, kKeyNotGiven},
        {"KeyMin=60\nKeyMax=72\nSensitivity=2\n", 60, 72, 120, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        ASSERT_EQ(setUp(c.project).type, 0);
        const Geometry& settled = run().geo();
        ProjectSettings s;
        s.KeyMin = c.keyMin;
        s.KeyMax = c.keyMax;
        s.Tempo = c.tempo;
        s.Resolution = c.resolution;
        s.Sensitivity = c.sensitivity;
        // Only the layout fields that FileRunGeometry is given: mono, 16-bit, 44100 Hz.
        Geometry audio;
        audio.channels = 1;
        audio.sampleRate = 44100;
        audio.bitsPerSample = 16;
        const Geometry g = FileRunGeometry(s, audio);
        EXPECT_EQ(g.LowKey, settled.LowKey);
        EXPECT_EQ(g.TopKey, settled.TopKey);
        EXPECT_EQ(g.blockLength, settled.blockLength);
        EXPECT_EQ(g.analysisWindow, settled.analysisWindow);
        EXPECT_EQ(g.resolution, settled.resolution);
        EXPECT_EQ(g.hopSamples, settled.hopSamples);
        EXPECT_EQ(g.subdivisionExp, settled.subdivisionExp);
        EXPECT_EQ(g.beatsPerSecond, settled.beatsPerSecond);
    }
}

// The filter builder and the analysis benchmark measure over a key range with the geometry of
// FileRunGeometry(keyMin, keyMax, rate, filter) and the bank BankParamsFor builds from it: those
// of a set-up run at 120 BPM over that range, with and without an instrument filter.
TEST_F(ProjectSetUp, FileRunOfAKeyRangeIsASetUpRunAt120Bpm) {
    struct Case {
        int keyMin, keyMax;
        bool filter;
    };
    const Case cases[] = {
        {21, 108, false}, {28, 85, false}, {60, 72, false},
        {21, 108, true},  {21, 60, true},  {40, 84, true},
    };
    // ExePath points at the test binaries, and Filter=0 names a filter. Since PitchMode is not 1,
    // filterInUse turns on.
    const std::string filter =
        "ExePath=" + velt::test::binDir().string() + "/\nFilter=0\nPatch=0\n";
    // Each comparison packs the fields into one tuple, so a single expectation covers them all.
    auto timing = [](const Geometry& g) {
        return std::tuple(g.liveRun, g.singleKeyMode, g.filterInUse, g.sampleRate, g.LowKey,
                          g.TopKey, g.blockLength, g.sampleBufferLength, g.analysisWindow,
                          g.beatsPerSecond, g.resolution, g.hopSamples, g.subdivisionExp);
    };
    auto bank = [](const BankParams& p) {
        return std::tuple(p.sampleRate, p.referencePitch, p.lowKey, p.keyMin, p.keyMax, p.topKey,
                          p.singleLine, p.singleKeyMode, p.liveRun, p.hopSamples, p.minimumLength,
                          p.fileRunHop, p.liveFrameSamples);
    };
    for (const Case& c : cases) {
        const std::string keys =
            "KeyMin=" + std::to_string(c.keyMin) + "\nKeyMax=" + std::to_string(c.keyMax) + "\n";
        SCOPED_TRACE(keys + (c.filter ? "filter" : ""));
        ASSERT_EQ(setUp(keys + (c.filter ? filter : "")).type, 0);
        const ProjectSettings& s = run().settings();
        ASSERT_EQ(run().geo().filterInUse, c.filter);
        // The other overload, below, assumes 120 BPM, so the set-up run must have settled on that
        // tempo.
        ASSERT_EQ(s.Tempo, 120);

        const Geometry g = FileRunGeometry(c.keyMin, c.keyMax, 44100, c.filter);
        EXPECT_EQ(timing(g), timing(run().geo()));
        // The bank is built with the default reference pitch and the run's own minimum length,
        // then compared with the one taken from the run.
        EXPECT_EQ(bank(BankParamsFor(g, ProjectSettings{}.ReferencePitch, c.keyMin, c.keyMax,
                                     s.MinimumLength)),
                  bank(BankParamsOf(run())));
    }
}

TEST_F(ProjectSetUp, TempoNotGivenOrUnusableIsDetected) {
    // Detection ends with "too little to go on" until it is built; never a loop without end.
    for (const char* tempo : {"Tempo=0\n", "Tempo=-5\n", "Tempo=nan\n", "Tempo=inf\n"}) {
        SCOPED_TRACE(tempo);
        fs::path project =
            writeProject(dir / "t.vpr", "AudioFile=" + wav.string() +
                                            "\nTimeSignatureNumerator=4\nChordRes=2\n" + tempo);
        RunOutcome outcome = setUpProject(project, dir / "status.txt");
        EXPECT_EQ(outcome.type, 9);
        // Type 9 with detail 36 is the outcome when tempo detection cannot go on.
        EXPECT_EQ(outcome.detail, 36);
        // The bad tempo sets TempoDetect to 1 rather than failing as a bad value.
        EXPECT_EQ(run().settings().TempoDetect, 1);
    }
}

TEST_F(ProjectSetUp, EmptyMidiFileNamesTheAudioWithMidExtension) {
    fs::path project = writeProject(dir / "p.vpr", "AudioFile=" + wav.string() +
                                                       "\nTempo=100\nTimeSignatureNumerator=3\n"
                                                       "ChordRes=3\n");
    ASSERT_EQ(setUpProject(project, dir / "status.txt").type, 0);
    // The .mid file sits in the WAV's folder and keeps the WAV's base name.
    EXPECT_EQ(run().files.midiPath, (dir / "sine_a4_44100hz_1s_mono.mid").string());
}

TEST_F(ProjectSetUp, ProjectThatCannotBeOpened) {
    // A folder given as the project is no project either (not an empty one, which runs live).
    fs::create_directory(dir / "folder.vpr");
    for (const char* name : {"missing.vpr", "folder.vpr"}) {
        SCOPED_TRACE(name);
        RunOutcome outcome = setUpProject(dir / name, dir / "status.txt");
        // A missing file and a folder both give type 3 with detail 8, and that outcome is also
        // written to the status file.
        EXPECT_EQ(outcome.type, 3);
        EXPECT_EQ(outcome.detail, 8);
        EXPECT_EQ(statusValue(velt::test::readFile(dir / "status.txt")), "-3.008");
    }
}

}  // namespace
}  // namespace velt::engine::test
