// The project file: golden saved and working files, reading formats 1 to 3 with their fix-ups,
// refusals, values that can't be trusted, the tap file, and saves that fail.
#include "desk/core/project/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "box_match.h"
#include "desk/core/global.h"
#include "desk/core/project/tap_file.h"
#include "replaced_file_checks.h"
#include "requirements.h"
#include "scoped_file_size_limit.h"
#include "test_support.h"

namespace velt::desk {
namespace {

// Replaces every occurrence. Each search resumes just past the inserted text (at + to.size()), so
// text that the replacement brings in is never searched again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Reads a reference file from the source tree's golden folder and puts the test's temporary folder
// in place of each @DIR@. Saved projects hold absolute paths, so the golden text only matches
// after this substitution.
std::string golden(const std::string& name, const std::string& dir) {
    return replaceAll(test::readFile(test::sourceDir() / "desk/core/tests/golden" / name), "@DIR@",
                      dir);
}

class ProjectFile : public ::testing::Test {
  protected:
    // Resetting before and after each test keeps values written through G() by one test from
    // reaching the next.
    void SetUp() override { ResetGlobal(); }
    void TearDown() override { ResetGlobal(); }

    // A project with two audio files, taps, an ensemble of two parts and non-default values.
    void fillProject() {
        // Each value differs from its default (the defaults are checked in
        // NewProjectHoldsTheDefaults, e.g. Tempo 120 and KeyMin 28). A save or read that fell back
        // to a default would therefore show up as a mismatch.
        Global& g = G();
        const std::string d = dir.path().string();
        g.InstallFolder = "/opt/veltrane/";
        g.AudioFileCount = 2;
        // The lists are indexed from 1, as AudioFiles(1) and AudioFiles(2) below show, so redim(2)
        // gives room for the two files named next.
        g.AudioFiles.redim(2);
        g.MidiFiles.redim(2);
        g.AudioFiles(1) = d + "/take 1.wav";
        g.AudioFiles(2) = d + "/b.wav";
        g.MidiFiles(1) = d + "/take 1.mid";
        g.MidiFiles(2) = d + "/b.mid";
        g.EntireAudio = 0;
        g.StartPoint = 2.5f;
        g.EndPoint = 61;
        g.StereoPan = 40;
        g.ReferencePitch = 439.5f;
        g.PitchMode = 1;
        g.KeyMin = 40;
        g.KeyMax = 90;
        g.KeySignature = -3;
        g.MajorMinor = 1;
        g.Transpose = -12;
        g.Tempo = 97.5f;
        g.Resolution = 2.584963f;
        g.TimeSignatureNumerator = 3;
        g.ChordRes = 6;
        g.Gain = 150;
        g.Filter = 12;
        g.MidiChan = 2;
        g.MidiPat = 40;
        g.MasterFile = d + "/master.mid";
        g.Ensemble = "Strings";
        g.AutoEnsName = 0;
        // Part 1 is set up in full (active, channel, patch, track and key range), so the round
        // trip compares non-default part arrays.
        g.PartActive[1] = 1;
        g.PartChannel[1] = 3;
        g.PartPatch[1] = 41;
        g.PartTrack[1] = 1;
        g.PartKeyMin[1] = 36;
        g.PartKeyMax[1] = 84;
        // Two two-byte tap words. Read back with StartPoint 2.5, they give the AudioLength of 4
        // checked after reopening.
        g.TempoTaps = std::string("\xE8\x03\xF4\x01", 4);
        g.AudioDevice = 2;
        g.MidiDevice = 3;
        g.WorkWaveFile = d + "/take 1.wav";
        g.WorkMidiFile = d + "/take 1.mid";
    }

    // Each box must be announced with expectBox, together with its answer, before the call that
    // shows it.
    ui::test::Script ui;  // a box that no test expects fails the test
    test::TempDir dir;
};

// A normal save writes the project text and, beside it, a tap file holding the raw TempoTaps
// bytes. The save also records that tap file's path in TempoFile.
TEST_F(ProjectFile, SavedProjectMatchesTheGoldenFile) {
    fillProject();
    G().ProjectFile = (dir / "song.vpr").string();
    ASSERT_TRUE(SaveProfile());
    EXPECT_EQ(test::readFile(dir / "song.vpr"), golden("saved.vpr", dir.path().string()));
    EXPECT_EQ(test::readFile(dir / "song.tt"), std::string("\xE8\x03\xF4\x01", 4));
    EXPECT_EQ(G().TempoFile, (dir / "song.tt").string());
}

// A working save (SaveProfile(true)) writes to TempProject, with the tap file named after it. It
// then puts ProjectFile back, leaves ProjectChanged set and never creates the real project file.
TEST_F(ProjectFile, WorkingProjectMatchesTheGoldenFile) {
    fillProject();
    G().ProjectFile = (dir / "song.vpr").string();
    G().TempProject = (dir / "~temp.vpr").string();
    G().ProjectChanged = true;
    ASSERT_TRUE(SaveProfile(true));
    EXPECT_EQ(test::readFile(dir / "~temp.vpr"), golden("working.vpr", dir.path().string()));
    EXPECT_EQ(test::readFile(dir / "~temp.tt"), std::string("\xE8\x03\xF4\x01", 4));
    EXPECT_EQ(G().ProjectFile, (dir / "song.vpr").string());  // restored
    EXPECT_TRUE(G().ProjectChanged);                          // a working copy saves nothing
    EXPECT_FALSE(std::filesystem::exists(dir / "song.vpr"));
}

// What the main window was told, through its hooks.
struct Commands {
    // Each int starts at -1, meaning the hook was never called. An expectation of 0 therefore
    // proves an explicit disable, not silence.
    std::string caption;
    int menuUpdates = 0;
    int saveEnabled = -1, playerEnabled = -1, recognizeEnabled = -1;
    // The hooks capture this, so a Commands object must outlive every call that can reach them.
    void install() {
        MainWindow().setCaption = [this](const std::string& c) { caption = c; };
        MainWindow().updateMenu = [this] { ++menuUpdates; };
        MainWindow().enableSave = [this](bool on) { saveEnabled = on; };
        MainWindow().enablePlayer = [this](bool on) { playerEnabled = on; };
        MainWindow().enableRecognize = [this](bool on) { recognizeEnabled = on; };
    }
};

// OpenProfile with an empty name starts a new project. Tempo 77 and a count of 3 are set first so
// the test can see them replaced by defaults.
TEST_F(ProjectFile, NewProjectHoldsTheDefaults) {
    Commands seen;
    seen.install();
    G().Tempo = 77;
    G().AudioFileCount = 3;
    ASSERT_TRUE(OpenProfile(""));
    const Global& g = G();
    // A default-built ProjectRecord supplies the expected Brightness, so that default is not
    // written twice.
    const ProjectRecord d;
    EXPECT_EQ(g.ProjectFile, "");
    EXPECT_EQ(g.ProjectFormat, 3);
    EXPECT_EQ(g.AudioFileCount, 0);
    EXPECT_EQ(g.Tempo, 120);
    EXPECT_EQ(g.EndPoint, 3600);
    EXPECT_EQ(g.ReferencePitch, 440);
    EXPECT_EQ(g.Resolution, -1);
    EXPECT_EQ(g.KeyMin, 28);
    EXPECT_EQ(g.KeyMax, 85);
    EXPECT_EQ(g.InputThreshold, 384);
    EXPECT_EQ(g.Filter, -1);
    EXPECT_EQ(g.TempoDetect, 1);
    EXPECT_EQ(g.Brightness, d.Brightness);
    // A new project has no name, so the caption carries none; compare the " - song" suffix after a
    // named open.
    EXPECT_EQ(seen.caption, "Veltrane Rizaduzede MP3 to MIDI Converter");
    EXPECT_EQ(seen.menuUpdates, 0);
    EXPECT_EQ(seen.saveEnabled, 0);
    // 17 entries hold part indices 0 to 16, so part 15 used in later cases is in range.
    EXPECT_EQ(g.PartKeyMin.size(), 17u);
    EXPECT_EQ(g.PartKeyMax.size(), 17u);
}

TEST_F(ProjectFile, SavedProjectReadsBackWithItsPartsAndTaps) {
    fillProject();
    G().ProjectFile = (dir / "song.vpr").string();
    ASSERT_TRUE(SaveProfile());
    // The copy is taken before ResetGlobal so the part arrays and file lists can be compared whole
    // after reopening.
    const Global saved = G();
    test::writeFile(dir / "take 1.wav", "");  // the taps belong to an audio file that exists

    ResetGlobal();
    Commands seen;
    seen.install();
    ASSERT_TRUE(OpenProfile((dir / "song.vpr").string()));
    const Global& g = G();
    EXPECT_EQ(g.AudioFileCount, 2);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(g.AudioFiles(i), saved.AudioFiles(i));
        EXPECT_EQ(g.MidiFiles(i), saved.MidiFiles(i));
    }
    EXPECT_EQ(g.EntireAudio, 0);
    EXPECT_FLOAT_EQ(g.StartPoint, 2.5f);
    EXPECT_FLOAT_EQ(g.ReferencePitch, 439.5f);
    EXPECT_FLOAT_EQ(g.Tempo, 97.5f);
    EXPECT_FLOAT_EQ(g.Resolution, 2.584963f);
    EXPECT_EQ(g.KeySignature, -3);
    EXPECT_EQ(g.Transpose, -12);
    EXPECT_EQ(g.Gain, 150);
    EXPECT_EQ(g.Filter, 12);
    EXPECT_EQ(g.MidiChan, 2);
    EXPECT_EQ(g.MidiPat, 40);
    EXPECT_EQ(g.PartChannel, saved.PartChannel);
    EXPECT_EQ(g.PartPatch, saved.PartPatch);
    EXPECT_EQ(g.PartActive, saved.PartActive);
    EXPECT_EQ(g.PartKeyMin, saved.PartKeyMin);
    EXPECT_EQ(g.Ensemble, "Strings");
    EXPECT_EQ(g.MasterFile, saved.MasterFile);
    EXPECT_EQ(g.AutoEnsName, 0);
    EXPECT_EQ(g.TempoTaps, saved.TempoTaps);
    EXPECT_FLOAT_EQ(g.AudioLength, 1.5f + 2.5f);  // 1000 + 500 ms after the start point
    // The project folder is the directory of the opened file, kept with a trailing slash.
    EXPECT_EQ(g.ProjectFolder, dir.path().string() + "/");
    // The caption gets the project's file name without its .vpr extension.
    EXPECT_EQ(seen.caption, "Veltrane Rizaduzede MP3 to MIDI Converter - song");
    EXPECT_EQ(seen.menuUpdates, 1);
    EXPECT_FALSE(g.ProjectChanged);
    EXPECT_FALSE(g.WaveReady);
    EXPECT_EQ(seen.playerEnabled, 1);

    // Without its audio file the project's taps are dropped; the player stays enabled by name.
    std::filesystem::remove(dir / "take 1.wav");
    ASSERT_TRUE(OpenProfile((dir / "song.vpr").string()));
    EXPECT_EQ(G().TempoTaps, "");
    EXPECT_EQ(seen.playerEnabled, 1);
}

// Five refusals: a missing file, format 0, no format at all, a folder, and format 4 above the
// supported 3. Only the missing file gets help topic 99.
TEST_F(ProjectFile, RefusalsLeaveTheOpenProjectAlone) {
    test::writeFile(dir / "zero.vpr", "[other]\nVprFormat=0\n[timing]\nTempo=50\n");
    test::writeFile(dir / "none.vpr", "[timing]\nTempo=50\n");
    test::writeFile(dir / "future.vpr", "[other]\nVprFormat=4\n[timing]\nTempo=50\n");
    std::filesystem::create_directory(dir / "folder.vpr");
    const std::string d = dir.path().string();
    struct Case {
        std::string file, text;
        long help;
    } cases[] = {
        {d + "/missing.vpr", "The file '" + d + "/missing.vpr' does not exist.", 99},
        {d + "/zero.vpr", "The file '" + d + "/zero.vpr' is not a valid Veltrane project.", 0},
        {d + "/none.vpr", "The file '" + d + "/none.vpr' is not a valid Veltrane project.", 0},
        {d + "/folder.vpr", "The file '" + d + "/folder.vpr' is not a valid Veltrane project.", 0},
        {d + "/future.vpr",
         "The project '" + d +
             "/future.vpr' is not supported by this version of Veltrane.  Please upgrade to a "
             "newer version.",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int format = -1;
        // ProjectRefusal decides on the file alone and returns the text and help topic that
        // OpenProfile then shows in its box.
        auto refusal = ProjectRefusal(c.file, format);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->helpTopic, c.help);

        // Sentinel values set before every open. If they survive, a refused open changed nothing
        // in the globals.
        G().ProjectFile = "/open/project.vpr";
        G().Tempo = 88;
        // The refusal box has the title "Open Project", style 16 and the case's help topic.
        ui.expectBox(test_boxes::Box(c.text, "Open Project", 16, c.help)).answer(ui::OK);
        EXPECT_FALSE(OpenProfile(c.file));
        EXPECT_EQ(G().ProjectFile, "/open/project.vpr");
        EXPECT_EQ(G().Tempo, 88);
    }
}

// Format 1 uses a [wave] section with WaveFile, a [midi] section with MidiFile, and CR LF endings.
// Relative names resolve against the project's folder.
TEST_F(ProjectFile, FormatOneFileWithItsFixUps) {
    // Written with CR LF, as the old program wrote it.
    test::writeFile(dir / "old.vpr",
                    "[wave]\r\nWaveFile=a.wav|Samples/b.wav\r\nEntireWave=0\r\nStartPoint=1\r\n"
                    "StereoPan=70\r\nReferencePitch=441\r\n[midi]\r\nChannel=5\r\nPatch=33\r\n"
                    "Filter=7\r\nMidiFile=|x.mid\r\n[other]\r\nVprFormat=1\r\n");
    ASSERT_TRUE(OpenProfile((dir / "old.vpr").string()));
    const Global& g = G();
    const std::string d = dir.path().string() + "/";
    EXPECT_EQ(g.ProjectFormat, 1);
    ASSERT_EQ(g.AudioFileCount, 2);
    EXPECT_EQ(g.AudioFiles(1), d + "a.wav");
    EXPECT_EQ(g.AudioFiles(2), d + "Samples/b.wav");
    // The list holds one empty piece before "x.mid", so the first MIDI name becomes a.mid.
    EXPECT_EQ(g.MidiFiles(1), d + "a.mid");  // an empty piece is named after the audio
    EXPECT_EQ(g.MidiFiles(2), d + "x.mid");
    EXPECT_EQ(g.EntireAudio, 0);
    EXPECT_FLOAT_EQ(g.StartPoint, 1);
    EXPECT_EQ(g.StereoPan, 70);
    EXPECT_FLOAT_EQ(g.ReferencePitch, 441);
    // Format 1's Filter=7 is not carried over; 0 is read. TempoDetect is 0 here but 1 for format
    // 2.
    EXPECT_EQ(g.Filter, 0);
    EXPECT_EQ(g.TempoDetect, 0);
    EXPECT_EQ(g.MidiChan, 5);
    EXPECT_EQ(g.MidiPat, 33);

    // Format 2: tempo detection defaults to on; saved again, the file is format 3.
    test::writeFile(dir / "two.vpr", "[wave]\nWaveFile=/m/a.wav\n[other]\nVprFormat=2\n");
    ASSERT_TRUE(OpenProfile((dir / "two.vpr").string()));
    EXPECT_EQ(G().TempoDetect, 1);
    EXPECT_EQ(G().AudioFiles(1), "/m/a.wav");
    // Saving a format 2 project rewrites it as format 3, with the audio under AudioFile and no
    // [wave] section left.
    ASSERT_TRUE(SaveProfile());
    std::string text = test::readFile(dir / "two.vpr");
    EXPECT_NE(text.find("VprFormat=3\n"), std::string::npos);
    EXPECT_NE(text.find("AudioFile=/m/a.wav\n"), std::string::npos);
    EXPECT_EQ(text.find("[wave]"), std::string::npos);
}

// Each case writes one project and checks the values read. Reading accepts a comma as the decimal
// mark, and values it can't parse or that fall out of range come back as the defaults checked in
// NewProjectHoldsTheDefaults, with the exceptions the cases name.
TEST_F(ProjectFile, DecimalCommasAndUntrustedValues) {
    struct Case {
        const char* name;
        std::string lines;
        std::function<void(const Global&)> check;
    } cases[] = {
        {"decimal comma", "[audio]\nReferencePitch=439,5\n[timing]\nTempo=97,5\nStartPoint=1,25\n",
         [](const Global& g) {
             EXPECT_FLOAT_EQ(g.ReferencePitch, 439.5f);
             EXPECT_FLOAT_EQ(g.Tempo, 97.5f);
             EXPECT_FLOAT_EQ(g.StartPoint, 1.25f);
         }},
        {"ChordRes 30 over 4 beats", "[timing]\nChordRes=30\nTimeSignatureNumerator=4\n",
         [](const Global& g) { EXPECT_EQ(g.ChordRes, 24); }},
        {"ChordRes 30 over 7 beats", "[timing]\nChordRes=30\nTimeSignatureNumerator=7\n",
         [](const Global& g) { EXPECT_EQ(g.ChordRes, 21); }},
        {"ChordRes 30, automatic measure", "[timing]\nChordRes=30\n",
         [](const Global& g) { EXPECT_EQ(g.ChordRes, 24); }},
        {"old gain 268", "[dynamics]\nGain=268\n", [](const Global& g) { EXPECT_EQ(g.Gain, 100); }},
        {"not numbers", "[pitch]\nKeyMin=abc\nKeyMax=\n[timing]\nTempo=fast\nSpeed=x\n",
         [](const Global& g) {
             // Unparseable text and an empty value both leave the defaults: KeyMin 28, KeyMax 85,
             // Tempo 120 and Speed 100.
             EXPECT_EQ(g.KeyMin, 28);
             EXPECT_EQ(g.KeyMax, 85);
             EXPECT_FLOAT_EQ(g.Tempo, 120);
             EXPECT_EQ(g.Speed, 100);
         }},
        {"out of range",
         "[audio]\nStereoPan=150\nReferencePitch=9999\nEndPoint=-5\n[pitch]\nKeySignature=9\n"
         "KeyMax=300\n[timing]\nTempo=0\nResolution=99\nTimeSignatureDenominator=9\n"
         "[midi]\nMidiChan=0\nMidiPat=200\nBrightness=-1\n",
         [](const Global& g) {
             EXPECT_EQ(g.StereoPan, 50);
             EXPECT_FLOAT_EQ(g.ReferencePitch, 440);
             EXPECT_FLOAT_EQ(g.EndPoint, 3600);
             // Most out-of-range values fall back to their defaults. KeySignature 9 is expected as
             // 8, TimeSignatureDenominator 9 as 2, MidiChan 0 as 1 and MidiPat 200 as 0.
             EXPECT_EQ(g.KeySignature, 8);
             EXPECT_EQ(g.KeyMax, 85);
             EXPECT_FLOAT_EQ(g.Tempo, 120);
             EXPECT_FLOAT_EQ(g.Resolution, -1);
             EXPECT_EQ(g.TimeSignatureDenominator, 2);
             EXPECT_EQ(g.MidiChan, 1);
             EXPECT_EQ(g.MidiPat, 0);
             EXPECT_EQ(g.Brightness, 74);
         }},
        {"switches other than 1", "[pitch]\nPitchBend=0\nConstrain=5\n",
         [](const Global& g) {
             EXPECT_EQ(g.PitchBend, 0);
             // A switch holding 5 reads as 1, while 0 is kept.
             EXPECT_EQ(g.Constrain, 1);
         }},
        {"percussion part off channel 10",
         "[midi]\nChannel15=9\n[other]\nVprFormat=3\nActive15=1\n",
         [](const Global& g) { EXPECT_EQ(g.PartActive[15], 0); }},
        {"percussion part on channel 10",
         "[midi]\nChannel15=10\n[other]\nVprFormat=3\nActive15=1\n",
         [](const Global& g) { EXPECT_EQ(g.PartActive[15], 1); }},
        {"relative and absolute audio", "[audio]\nAudioFile=Samples/x.wav|/m/y.wav\n",
         [this](const Global& g) {
             ASSERT_EQ(g.AudioFileCount, 2);
             // A relative name is joined to the project's folder, an absolute one is kept as is,
             // and each MIDI name is the audio name with .mid in place of .wav.
             EXPECT_EQ(g.AudioFiles(1), dir.path().string() + "/Samples/x.wav");
             EXPECT_EQ(g.AudioFiles(2), "/m/y.wav");
             EXPECT_EQ(g.MidiFiles(2), "/m/y.mid");
         }},
        {"a 5,000-character audio path", "[audio]\nAudioFile=/" + std::string(5000, 'a') + "\n",
         [](const Global& g) {
             ASSERT_EQ(g.AudioFileCount, 1);
             // No length limit applies: the leading slash plus 5,000 letters gives 5,001
             // characters.
             EXPECT_EQ(g.AudioFiles(1).size(), 5001u);
         }},
        {"a 5,000-entry audio list", "[audio]\nAudioFile=/x" + std::string(4999, '|') + "\n",
         [](const Global& g) { EXPECT_EQ(g.AudioFileCount, 5000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobal();
        // The "[other]\nVprFormat=3\n" header is prepended only when a case has no [other] section
        // of its own. This lets the percussion cases place it after [midi].
        bool hasOther = c.lines.find("[other]") != std::string::npos;
        test::writeFile(dir / "p.vpr", (hasOther ? "" : "[other]\nVprFormat=3\n") + c.lines);
        ASSERT_TRUE(OpenProfile((dir / "p.vpr").string()));
        c.check(G());
    }
}

TEST_F(ProjectFile, TapFiles) {
    // Only a lower-case ".vpr" is replaced by ".tt". An upper-case ".VPR", or no extension at all,
    // gets ".tt" appended instead.
    EXPECT_EQ(TapFileFor("/a/song.vpr"), "/a/song.tt");
    EXPECT_EQ(TapFileFor("/a/song.VPR"), "/a/song.VPR.tt");
    EXPECT_EQ(TapFileFor("/a/song"), "/a/song.tt");

    struct Case {
        const char* name;
        std::string bytes;
        std::string taps;
        // Each little-endian word of the tap file is added to StartPoint as milliseconds. Two
        // words of 1000 give 2 + 1 + 1 = 4.
        float length;  // with StartPoint 2
    } cases[] = {
        {"two seconds of taps", std::string("\xE8\x03\xE8\x03", 4),
         std::string("\xE8\x03\xE8\x03", 4), 4},
        {"one byte", std::string("\x05", 1), "", 2},
        {"odd length", std::string("\xE8\x03\x07", 3), std::string("\xE8\x03", 2), 3},
        {"end marker stops the sum", std::string("\xE8\x03\xFF\xFF\xE8\x03", 6),
         std::string("\xE8\x03\xFF\xFF\xE8\x03", 6), 3},
        {"words above 0x8000 count unsigned", std::string("\x00\x90", 2),
         std::string("\x00\x90", 2), 2 + 36.864f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobal();
        test::writeFile(dir / "t.vpr", "[other]\nVprFormat=3\n[audio]\nStartPoint=2\n");
        test::writeFile(dir / "t.tt", c.bytes);
        ASSERT_TRUE(OpenProfile((dir / "t.vpr").string()));
        EXPECT_EQ(G().TempoTaps, c.taps);
        EXPECT_FLOAT_EQ(G().AudioLength, c.length);
    }

    // A folder where the tap file should be reads as no taps.
    std::filesystem::remove(dir / "t.tt");
    // A directory standing at the tap file's path makes the open read as having no taps, not fail.
    std::filesystem::create_directory(dir / "t.tt");
    ResetGlobal();
    ASSERT_TRUE(OpenProfile((dir / "t.vpr").string()));
    EXPECT_EQ(G().TempoTaps, "");
}

TEST_F(ProjectFile, SavingWithoutTapsRemovesAnOldTapFile) {
    // After ResetGlobal TempoTaps is empty, so the save deletes the tap file that TapFileFor
    // names, song.VPR.tt under the upper-case rule.
    G().ProjectFile = (dir / "song.VPR").string();
    test::writeFile(dir / "song.VPR.tt", "old!");
    ASSERT_TRUE(SaveProfile());
    EXPECT_FALSE(std::filesystem::exists(dir / "song.VPR.tt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "song.VPR"));
}

// With no audio files, the lists are written as empty AudioFile= and MidiFile= lines. Reopening
// gives a count of 0, yet audio counts as valid and recognition is enabled.
TEST_F(ProjectFile, LiveProjectSavesEmptyListsAndReopensReady) {
    Commands seen;
    seen.install();
    G().ProjectFile = (dir / "live.vpr").string();
    ASSERT_TRUE(SaveProfile());
    std::string text = test::readFile(dir / "live.vpr");
    EXPECT_NE(text.find("\nAudioFile=\n"), std::string::npos);
    EXPECT_NE(text.find("\nMidiFile=\n"), std::string::npos);
    ResetGlobal();
    seen.install();
    ASSERT_TRUE(OpenProfile((dir / "live.vpr").string()));
    EXPECT_EQ(G().AudioFileCount, 0);
    EXPECT_TRUE(G().AudioFileValid);
    EXPECT_EQ(seen.recognizeEnabled, 1);
}

TEST_F(ProjectFile, AFailedSaveKeepsTheOldProject) {
    fillProject();
    const auto project = dir / "song.vpr";
    // The existing project holds a comment line that a save would not write, so any rewrite would
    // change the text.
    test::writeFile(project, "[other]\nVprFormat=3\n; the user's project\n");
    test::writeFile(dir / "song.tt", "taps");
    const std::string before = test::readFile(project);
    G().ProjectFile = project.string();
    G().ProjectChanged = true;

    // The disk fills up while the project is written (a file may grow to 64 bytes only).
    auto expectSaveError = [&] {
        // Every failed save shows a "Save Project" box with style 48 and help topic 0.
        ui.expectBox(test_boxes::Box("Error saving project: ", "Save Project", 48, 0, true))
            .answer(ui::OK);
    };
    {
        test::ScopedFileSizeLimit full(64);
        // held() confirms the size limit actually took effect; otherwise the save could succeed
        // and the test would mean nothing.
        ASSERT_TRUE(full.held());
        expectSaveError();
        EXPECT_FALSE(SaveProfile());
    }
    EXPECT_EQ(test::readFile(project), before);
    // A failed save leaves ProjectChanged set, so the unsaved changes are still marked.
    EXPECT_TRUE(G().ProjectChanged);

    // The same for the tap file, longer than the project: neither file changes.
    const std::string taps = G().TempoTaps;
    G().TempoTaps.clear();
    while (G().TempoTaps.size() < 64 * 1024) G().TempoTaps += taps;
    {
        test::ScopedFileSizeLimit full(16 * 1024);
        ASSERT_TRUE(full.held());
        expectSaveError();
        EXPECT_FALSE(SaveProfile());
    }
    G().TempoTaps = taps;
    EXPECT_EQ(test::readFile(project), before);
    EXPECT_EQ(test::readFile(dir / "song.tt"), "taps");
    // Only song.vpr and song.tt remain in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);  // no temporary file left behind

    // A line break in a name would split its line: refused, the old file kept.
    G().Ensemble = "two\nlines";
    expectSaveError();
    EXPECT_FALSE(SaveProfile());
    EXPECT_EQ(test::readFile(project), before);
    G().Ensemble = "Strings";

    // A read-only folder (root may write anyway, so only checked for other users).
    if (geteuid() != 0) {
        // Without write permission on the folder the save cannot create its file. Permission is
        // given back before the files are read and before the later steps write again.
        chmod(dir.path().c_str(), 0555);
        expectSaveError();
        EXPECT_FALSE(SaveProfile());
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(test::readFile(project), before);
        EXPECT_EQ(test::readFile(dir / "song.tt"), "taps");
    }

    // A working save that fails restores the project's name.
    G().TempProject = (dir / "missing-folder/~temp.vpr").string();
    expectSaveError();
    EXPECT_FALSE(SaveProfile(true));
    // Five boxes: the 64-byte limit, the 16 KiB limit, the line break, the read-only folder and
    // the working save. As root the read-only case is skipped, leaving four.
    EXPECT_EQ(ui.boxes().size(), geteuid() != 0 ? 5u : 4u);
    EXPECT_EQ(G().ProjectFile, project.string());
}

// A project is saved by the step every program replaces a user's file with: a read-only project
// is refused with the save's own message and left as it was, a private project stays private, a
// link keeps pointing at the project it names, and the owner stays.
TEST_F(ProjectFile, SavingKeepsWhatProtectsTheFile) {
    fillProject();
    const std::filesystem::path project = dir / "song.vpr";
    G().ProjectFile = project.string();
    // One save wrapper shared by the helper checks, each of which saves the project at `project`.
    const test::Save save = [] { return SaveProfile(); };
    test::expectModeKeptAndLinkFollowed(project, save);
    // Points ProjectFile at target and expects the permission-denied box that names target before
    // saving.
    const auto refusedSaveTo = [&](const std::filesystem::path& target) {
        G().ProjectFile = target.string();
        ui.expectBox(
              test_boxes::Box("Error saving project: Permission denied (" + target.string() + ")",
                              "Save Project", 48))
            .answer(ui::OK);
        return SaveProfile();
    };
    test::expectReadOnlyRefused("song.vpr", refusedSaveTo);
    // The read-only check moved ProjectFile elsewhere, so it is pointed back at the project before
    // the next check.
    G().ProjectFile = project.string();
    test::expectAttributesKept(project, save);
    // The owner checks need the right to give files to another user, so the test is skipped beyond
    // this point without it.
    if (!test::mayGiveFilesAway()) VELT_SKIP_BECAUSE("the owner is checked as root only");
    test::expectOwnerKept(project, save);
    // When a link is put at the project's path, the save is expected to end with the same
    // permission-denied box.
    test::expectPlantedLinkRefused(project, [&] { return refusedSaveTo(project); });
}

}  // namespace
}  // namespace velt::desk
