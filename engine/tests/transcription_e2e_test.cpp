// WAV in, MIDI out: the engine program on sox and fluidsynth fixtures, the result read by midicsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "midicsv_reader.h"
#include "piano_score.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using velt::test::shellQuote;

// What one engine run hands back to a test. midi stays default-constructed, with no notes,
// whenever the first status field is not "100000.000".
struct Transcription {
    std::string status;             // the final status line
    velt::test::MidiContents midi;  // the MIDI file
};

// Status field n (1-based) of a status line.
std::string statusField(const std::string& status, int n) {
    // Reads n whitespace-separated fields and keeps the last one read. For example, "100000.000 69
    // 69" with n = 2 gives "69", and n = 0 gives an empty string.
    std::stringstream in(status);
    std::string field;
    for (int i = 0; i < n; ++i) in >> field;
    return field;
}

// Each test gets its own TempDir, and sox and transcribe write all their files into it. Files
// named after the same stem overwrite one another within a test.
class Transcribe : public ::testing::Test {
  protected:
    // Builds a mono WAV from sox's null input (-n), so args must hold the synth effects. -D turns
    // dither off. A failing sox is only recorded, and the path is still returned.
    fs::path sox(const std::string& name, const std::string& args, int rate = 44100,
                 int bits = 16) {
        fs::path wav = dir / name;
        std::string cmd = "sox -D -n -r " + std::to_string(rate) + " -b " + std::to_string(bits) +
                          " -c 1 " + shellQuote(wav.string()) + " " + args + " 2>&1";
        auto result = velt::test::runCommand(cmd);
        EXPECT_EQ(result.exitCode, 0) << cmd << "\n" << result.output;
        return wav;
    }

    // Writes a project whose [timing] section fixes Tempo=120, 4 beats per bar and ChordRes=1,
    // then appends keys. Keys given without their own section header therefore land in [timing],
    // as the tempo-file test's ChordRes and TempoFile do. The project and MIDI paths come from the
    // WAV's stem, while status.txt is shared by every run.
    Transcription transcribe(const fs::path& wav, const std::string& keys) {
        fs::path project = dir / (wav.stem().string() + ".vpr");
        fs::path mid = dir / (wav.stem().string() + ".mid");
        fs::path status = dir / "status.txt";
        // SineA4GivesOnlyKey69 reuses the stem a4 for each format, so the same .mid path recurs
        // within one test.
        fs::remove(mid);  // no file of an earlier run in its place
        velt::test::writeFile(
            project, "[audio]\nAudioFile=" + wav.string() + "\n[midi]\nMidiFile=" + mid.string() +
                         "\n[timing]\nTempo=120\nTimeSignatureNumerator=4\nChordRes=1\n" + keys);
        // The engine takes the project, the status file and a command file as its three arguments;
        // its standard output is discarded.
        std::string cmd = shellQuote((velt::test::binDir() / "kvxvtpd64").string()) + " " +
                          shellQuote(project.string()) + " " + shellQuote(status.string()) + " " +
                          shellQuote((dir / "command.txt").string()) + " >/dev/null";
        // A non-zero exit is only recorded, so the status file is still read and its first field
        // can be checked by the caller.
        EXPECT_EQ(velt::test::runCommand(cmd).exitCode, 0);
        Transcription t;
        t.status = velt::test::readFile(status);
        // A run that ends with an error writes no MIDI file.
        if (statusField(t.status, 1) == "100000.000") t.midi = velt::test::readMidi(mid);
        return t;
    }

    velt::test::TempDir dir;
};

// 440 Hz is MIDI key 69. Each pass rewrites a4.wav at another rate or sample width, including 96
// kHz and 8-bit.
TEST_F(Transcribe, SineA4GivesOnlyKey69) {
    for (auto [rate, bits] : {std::pair{44100, 16}, std::pair{96000, 16}, std::pair{44100, 8}}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits");
        auto t = transcribe(sox("a4.wav", "synth 2 sine 440 vol 0.5", rate, bits), "");
        EXPECT_EQ(statusField(t.status, 1), "100000.000") << t.status;
        EXPECT_EQ(t.midi.keys(), (std::set<int>{69}));
        EXPECT_EQ(statusField(t.status, 2), "69");
        EXPECT_EQ(statusField(t.status, 3), "69");
    }
}

// 261.63, 329.63 and 392.00 Hz are keys 60, 64 and 67. remix 1-3 sums the three generated tones
// into the single output channel.
TEST_F(Transcribe, SineTriadGivesItsThreeKeys) {
    auto t =
        transcribe(sox("triad.wav", "synth 2 sine 261.63 sine 329.63 sine 392.00 remix 1-3"), "");
    EXPECT_EQ(t.midi.keys(), (std::set<int>{60, 64, 67}));
}

// The partials are 1, 2 and 3 times 130.81 Hz (key 48), weighted 0.5, 0.3 and 0.2. The upper two
// must not be reported as keys 60 or 67.
TEST_F(Transcribe, ThreePartialToneGivesOnlyItsFundamental) {
    auto t = transcribe(
        sox("c3.wav", "synth 2 sine 130.81 sine 261.63 sine 392.44 remix 1v0.5,2v0.3,3v0.2"), "");
    EXPECT_EQ(t.midi.keys(), (std::set<int>{48}));
}

// Eight 0.5 s effect chains joined by " : " play one after another, 4 s in all. D major has two
// sharps.
TEST_F(Transcribe, DMajorScaleGivesItsKeysAndKeySignature) {
    std::string args;
    for (double f : {293.66, 329.63, 369.99, 392.00, 440.00, 493.88, 554.37, 587.33})
        args += (args.empty() ? "" : " : ") + std::string("synth 0.5 sine ") + std::to_string(f) +
                " vol 0.5";
    auto t = transcribe(sox("scale.wav", args), "");
    EXPECT_EQ(t.midi.keys(), (std::set<int>{62, 64, 66, 67, 69, 71, 73, 74}));
    ASSERT_FALSE(t.midi.keySignatures.empty()) << t.midi.text;
    EXPECT_EQ(t.midi.keySignatures[0].sharps, 2);
    EXPECT_EQ(t.midi.keySignatures[0].mode, "major");
}

// A 4 ms burst plus 246 ms of silence makes a 250 ms period. repeat 15 adds 15 copies, giving 16
// clicks in all.
TEST_F(Transcribe, DrumClicksGiveOneNoteEachOnChannel10) {
    auto t = transcribe(sox("clicks.wav", "synth 0.004 square 800 pad 0 0.246 repeat 15"),
                        "[pitch]\nPitchMode=0\n[midi]\nChannel=10\nMidiPat=38\n");
    EXPECT_EQ(t.midi.notes.size(), 16u);
    for (const velt::test::MidiNote& n : t.midi.notes) {
        // midicsv numbers channels from 0, so project Channel=10 appears as 9.
        EXPECT_EQ(n.channel, 9);
        EXPECT_EQ(n.key, 38);
    }
}

// The sine sweeps from 440 to 494 Hz, about two semitones, over 3 s. PitchMode=1 is the mode in
// which bends are expected.
TEST_F(Transcribe, AGlideGivesPitchBends) {
    auto t = transcribe(sox("glide.wav", "synth 3 sine 440-494 vol 0.5"), "[pitch]\nPitchMode=1\n");
    EXPECT_GT(t.midi.pitchBends.size(), 3u);
    EXPECT_FALSE(t.midi.notes.empty());
}

// A 446 Hz tone must be reported within 1 Hz in status field 13.
TEST_F(Transcribe, TheFinalReferencePitchReportsTheMeasuredTuning) {
    auto t = transcribe(sox("a446.wav", "synth 3 sine 446 vol 0.5"), "");
    EXPECT_NEAR(std::stod(statusField(t.status, 13)), 446, 1.0) << t.status;
}

TEST_F(Transcribe, PianoRenderScoresAgainstItsScore) {
    auto score = velt::test::pianoPiece(60);
    fs::path wav = dir / "piano.wav";
    ASSERT_TRUE(velt::test::renderScore(score, dir.path(), wav));
    auto t = transcribe(wav, "");
    const std::vector<velt::test::ScoreNote> found = velt::test::scoreNotes(t.midi, false);
    // Found onsets are matched to the score within 0.07 (the unit of ScoreNote onsets). The
    // printout records the counts even when the check passes.
    double f = velt::test::onsetFMeasure(score, found, 0.07);
    std::printf("piano render: %zu notes found, %zu in the score, F-measure %.3f\n", found.size(),
                score.size(), f);
    EXPECT_GE(f, 0.6);
}

}  // namespace

namespace {

// Runs with instrument filters: the shipped data files, or damaged and partial copies of them.
class TranscribeWithFilter : public Transcribe {
  protected:
    // A "/" is always appended to the folder. DataFolderFromExePathOrTheEnginesOwnFolder covers
    // ExePath without it.
    std::string filterKeys(const fs::path& folder, int filter, int program) {
        return "[midi]\nExePath=" + folder.string() + "/\nFilter=" + std::to_string(filter) +
               "\nPatch=" + std::to_string(program) + "\n";
    }
    // The data files filter.txt and filter.ifd are taken from the folder of the built engine.
    fs::path installedData() { return velt::test::binDir(); }
};

TEST_F(TranscribeWithFilter, PianoRenderWithThePianoFilter) {
    auto score = velt::test::pianoPiece(60);
    fs::path wav = dir / "piano.wav";
    ASSERT_TRUE(velt::test::renderScore(score, dir.path(), wav));
    double f[2];
    size_t found[2];
    // Index 0 runs without a filter and index 1 with filter 0, patch 0. Both runs share the stem
    // piano, so the second overwrites the first's MIDI. Only the filtered F-measure is asserted.
    for (int withFilter : {0, 1}) {
        auto t = transcribe(wav, withFilter ? filterKeys(installedData(), 0, 0) : "");
        EXPECT_EQ(statusField(t.status, 1), "100000.000") << t.status;
        const std::vector<velt::test::ScoreNote> notes = velt::test::scoreNotes(t.midi, false);
        f[withFilter] = velt::test::onsetFMeasure(score, notes, 0.07);
        found[withFilter] = notes.size();
    }
    std::printf(
        "piano render, %zu notes in the score: without a filter %zu notes, F %.3f; "
        "with the piano filter %zu notes, F %.3f\n",
        score.size(), found[0], f[0], found[1], f[1]);
    EXPECT_GE(f[1], 0.6);
}

TEST_F(TranscribeWithFilter, MissingFilesOrInstrumentRunAsWithoutAFilter) {
    fs::path wav = sox("triad.wav", "synth 1.5 sine 261.63 sine 329.63 sine 392.00 remix 1-3");
    auto plain = transcribe(wav, "");
    // The three folders are: one with neither file, one whose filter.txt lists a single non-piano
    // instrument next to the shipped filter.ifd, and one with filter.txt only. Each must match the
    // unfiltered run byte for byte in status and MIDI text.
    fs::path empty = dir / "empty";
    fs::create_directories(empty);
    fs::path noPiano = dir / "nopiano";
    fs::create_directories(noPiano);
    velt::test::writeFile(noPiano / "filter.txt", "24 Nylon Guitar,40,84,6\n");
    fs::copy_file(installedData() / "filter.ifd", noPiano / "filter.ifd");
    fs::path onlyIndex = dir / "onlyindex";
    fs::create_directories(onlyIndex);
    fs::copy_file(installedData() / "filter.txt", onlyIndex / "filter.txt");
    for (const fs::path& folder : {empty, noPiano, onlyIndex}) {
        auto t = transcribe(wav, filterKeys(folder, 0, 0));
        EXPECT_EQ(t.status, plain.status) << folder;
        EXPECT_EQ(t.midi.text, plain.midi.text) << folder;
    }
    EXPECT_EQ(plain.midi.keys(), (std::set<int>{60, 64, 67}));
}

TEST_F(TranscribeWithFilter, OtherFilterNumbersGiveNoNotes) {
    // Filter 3 with patch 0 still ends with success, but every note is filtered away.
    auto t =
        transcribe(sox("a4.wav", "synth 1.5 sine 440 vol 0.5"), filterKeys(installedData(), 3, 0));
    EXPECT_EQ(statusField(t.status, 1), "100000.000") << t.status;
    EXPECT_TRUE(t.midi.notes.empty());
}

// Where the data files are looked for: ExePath with or without its separator, and the engine's
// own folder when the project gives none. Filter 3 of a listed instrument leaves the table
// empty, so a run that found the files gives no notes; one that did not converts the tone.
TEST_F(TranscribeWithFilter, DataFolderFromExePathOrTheEnginesOwnFolder) {
    fs::path wav = sox("a4.wav", "synth 1.5 sine 440 vol 0.5");
    fs::path empty = dir / "empty";
    fs::create_directories(empty);
    const std::string filter3 = "Filter=3\nPatch=0\n";
    struct Case {
        const char* name;
        std::string keys;
        bool found;
    };
    const Case cases[] = {
        {"with separator", "ExePath=" + installedData().string() + "/\n" + filter3, true},
        {"without separator", "ExePath=" + installedData().string() + "\n" + filter3, true},
        {"no ExePath", filter3, true},
        {"a folder without the files", "ExePath=" + empty.string() + "\n" + filter3, false},
    };
    for (const Case& c : cases) {
        // The keys of each case follow a [midi] header; the case without ExePath relies on the
        // engine's own folder.
        auto t = transcribe(wav, "[midi]\n" + c.keys);
        EXPECT_EQ(statusField(t.status, 1), "100000.000") << c.name << ": " << t.status;
        // Finding the files empties the note table, so notes.empty() must equal found.
        EXPECT_EQ(t.midi.notes.empty(), c.found) << c.name;
    }
}

TEST_F(TranscribeWithFilter, DamagedTemplateFilesEndTheRunOrStopTheReading) {
    fs::path wav = sox("a4.wav", "synth 1.5 sine 440 vol 0.5");
    std::string shipped = velt::test::readFile(installedData() / "filter.ifd");
    struct Case {
        const char* name;
        std::string bytes;
        const char* status;  // first status field
    };
    // Only filter.ifd differs between cases: filter.txt is copied unchanged. The first two cases
    // must end with status "-2.033", while the two longer ones must still succeed.
    const Case cases[] = {
        {"empty", "", "-2.033"},
        {"too short for its offset table", std::string(1, char(200)), "-2.033"},
        {"records cut short", shipped.substr(0, 5000) + shipped.substr(shipped.size() - 513),
         "100000.000"},
        {"offsets beyond the file", std::string(4, char(0xFF)) + std::string(1, char(1)),
         "100000.000"},
    };
    for (const Case& c : cases) {
        // Case names containing spaces become folder names, and filterKeys writes those paths into
        // the project unquoted.
        fs::path folder = dir / c.name;
        fs::create_directories(folder);
        fs::copy_file(installedData() / "filter.txt", folder / "filter.txt");
        velt::test::writeFile(folder / "filter.ifd", c.bytes);
        auto t = transcribe(wav, filterKeys(folder, 0, 0));
        EXPECT_EQ(statusField(t.status, 1), c.status) << c.name << ": " << t.status;
    }
}

}  // namespace

namespace {

TEST_F(Transcribe, TheFinishTailEndsNotesWithoutStrayTempos) {
    // Beat lengths alternate, so a tail pass over an old slot would repeat one of them.
    std::string beats;
    // Forty beat lengths are stored as 16-bit little-endian values, low byte first. For example,
    // 500 ms is 0x01F4, written as 0xF4 then 0x01, and 520 ms is 0x0208, written as 0x08 then
    // 0x02.
    for (int i = 0; i < 40; ++i) {
        int ms = i % 2 == 0 ? 500 : 520;
        beats += static_cast<char>(ms & 0xFF);
        beats += static_cast<char>(ms >> 8);
    }
    velt::test::writeFile(dir / "beats.bin", beats);
    // The beats span about 20 s against a 2 s tone. No tempo change may come at or after the last
    // note-off, and every note must have been ended.
    auto t = transcribe(sox("a4.wav", "synth 2 sine 440 vol 0.5"),
                        "ChordRes=4\nTempoFile=" + (dir / "beats.bin").string() + "\n");
    ASSERT_EQ(t.midi.keys(), (std::set<int>{69}));
    long lastNoteOff = -1;
    for (const velt::test::MidiNote& n : t.midi.notes) {
        EXPECT_GE(n.length, 0) << n;  // ended
        lastNoteOff = std::max(lastNoteOff, n.tick + n.length);
    }
    ASSERT_GT(lastNoteOff, 0);
    EXPECT_GT(t.midi.tempos.size(), 2u);  // the tempo file's changes are there
    for (const velt::test::MidiTempo& tempo : t.midi.tempos) EXPECT_LT(tempo.tick, lastNoteOff);
}

}  // namespace

namespace {

// Eight-bit audio (unsigned samples, silence at 128) gives the notes of its 16-bit copy, the same
// samples widened: also a note near the end, whose last blocks reach past the data. Renders
// whose last note starts about a third of a second before the end, made 8-bit by sox without
// dither; polyphonic and single line.
TEST_F(Transcribe, EightBitAudioGivesTheNotesOfItsSixteenBitCopy) {
    using velt::test::ScoreNote;
    // Onsets are 0.2 + i·step and each note lasts 0.85·step at velocity 96. With step 0.37, notes
    // start at 0.2, 0.57, 0.94 s and each lasts 0.3145 s.
    auto melody = [](const std::vector<int>& keys, double step) {
        std::vector<ScoreNote> notes;
        for (size_t i = 0; i < keys.size(); ++i) {
            notes.push_back({0.2 + double(i) * step, step * 0.85, keys[i], 96});
        }
        return notes;
    };
    std::vector<ScoreNote> chords = melody({60, 64, 67, 72, 71, 67, 65, 64}, 0.37);
    // Bass notes take two melody steps (0.74 s), 0.9 of that melody length, at velocity 80. They
    // are appended after the melody, so score.back() is the last bass note.
    for (const ScoreNote& n : melody({48, 43, 45, 41}, 0.74)) {
        chords.push_back({n.onset, n.duration * 0.9, n.key, 80});
    }
    struct Case {
        const char* name;
        std::vector<ScoreNote> score;
        int program;
        const char* keys;  // project keys
    };
    const Case cases[] = {
        {"piano melody, polyphonic", melody({60, 62, 64, 65, 67, 69, 71, 72}, 0.37), 0, ""},
        {"piano melody, single line", melody({60, 62, 64, 65, 67, 69, 71, 72}, 0.37), 0,
         "[pitch]\nPitchMode=1\n"},
        {"piano with a bass, polyphonic", chords, 0, ""},
        {"clarinet, single line", melody({55, 57, 59, 60, 62, 64, 62, 60}, 0.37), 71,
         "[pitch]\nPitchMode=1\n"},
        {"flute, polyphonic", melody({72, 74, 76, 77, 79, 77, 76, 74}, 0.37), 73, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "render" + std::to_string(index++);
        const fs::path rendered = dir / (stem + ".wav");
        ASSERT_TRUE(velt::test::renderScore(c.score, dir.path(), rendered, 44100, c.program));
        // Cut a third of a second after the last note's start.
        const double end = c.score.back().onset + 0.34;
        const fs::path wav8 = dir / (stem + "_8bit.wav"), wav16 = dir / (stem + "_16bit.wav");
        // The order matters. The 16-bit file is made from the 8-bit one, not from the render, so
        // both hold the same sample values and differ only in width.
        for (const std::string& cmd :
             {"sox " + shellQuote(rendered.string()) + " -b 8 -D " + shellQuote(wav8.string()) +
                  " trim 0 " + std::to_string(end),
              "sox " + shellQuote(wav8.string()) + " -b 16 " + shellQuote(wav16.string())}) {
            const auto result = velt::test::runCommand(cmd + " 2>&1");
            ASSERT_EQ(result.exitCode, 0) << cmd << "\n" << result.output;
        }
        // Keys are returned in the order scoreNotes gives them. The 8-bit run must then match the
        // 16-bit one exactly, order included, not only as a set.
        auto keysOf = [&](const fs::path& wav) {
            const Transcription t = transcribe(wav, c.keys);
            EXPECT_EQ(statusField(t.status, 1), "100000.000") << t.status;
            std::vector<int> keys;
            for (const ScoreNote& n : velt::test::scoreNotes(t.midi, false)) keys.push_back(n.key);
            return keys;
        };
        const std::vector<int> wide = keysOf(wav16);
        EXPECT_FALSE(wide.empty());
        EXPECT_EQ(keysOf(wav8), wide);
    }
}

}  // namespace
