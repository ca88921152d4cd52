// Modal windows under a real X server hand the keyboard back when they close (the fixture and
// its window system: real_x_keyboard.h).
#include "real_x_keyboard.h"

namespace velt::desk {
namespace {

using namespace real_x;

TEST_F(RealXKeyboard, EveryModalWindowHandsTheKeyboardBackWhenItCloses) {
    // A project named on the command line opens in the project editor over the main window.
    startProgram((dir / "song.vpr").string());
    ASSERT_TRUE(focusOn(kProject)) << "focus: '" << focused() << "'";

    // From the project editor: Record Wave File and Transfer from CD, third and fourth stops.
    road("the recorder", "Tab Tab Tab space", "Record Audio File", "Escape", kProject);
    road("the CD window", "Tab space", "Direct CD Transfer", "Escape", kProject);
    ASSERT_NO_FATAL_FAILURE(openEnsembleEditor());
    road("the ensemble editor", "", kEnsemble, "Escape", kProject);
    // On the Timing tab: play (the stop after the tempo box), five taps, stop.
    ASSERT_TRUE(settledOn(kProject));
    keys("alt+t Tab Tab space");
    ASSERT_TRUE(waitFor([&] { return playing(); }, 30s)) << "the audio did not start";
    keys("space space space space space");
    road("the Tap Extender from the project editor", "Tab space", "Tap Extender", "Escape",
         kProject);
    // Help from the project editor (F1) opens beside it; Esc in help gives the keys back to it.
    ASSERT_TRUE(settledOn(kProject));
    keys("F1");
    ASSERT_TRUE(waitFor([&] { return helpFocused(); }, 30s)) << "focus: '" << focused() << "'";
    EXPECT_LE(2 * covered(kProject, focused()), area(kProject))
        << "help covers more than half of the project editor";
    keys("Escape");
    EXPECT_TRUE(focusOn(kProject)) << "after help closed the focus is on '" << focused() << "'";
    road("the project editor from the start", "", kProject, "Escape", kMain);

    // From the main window's menus.
    road("Options", "alt+t o", "Options", "Escape", kMain);
    road("About", "alt+h a", "About", "Escape", kMain);
    road("the player", "alt+t y", "ZeruZirado", "Escape", kMain);
    road("Edit Project", "alt+e p", kProject, "Escape", kMain);
    // A conversion: the progress window closes by itself and the results window opens.
    ASSERT_NO_FATAL_FAILURE(opens(kMain, "alt+t c", "Conversion Results"));
    // Setup asks for a MIDI editor in a file dialog. A name that is not there gets the dialog's
    // own box; once that closes, the dialog has the keyboard again.
    ASSERT_NO_FATAL_FAILURE(opens("Conversion Results", "alt+e", "Select MIDI Editor"));
    const std::string fileDialog = focusedWindow();
    keys("z z z Return");
    ASSERT_TRUE(waitFor([&] { return !focused().empty() && focusedWindow() != fileDialog; }, 30s))
        << "no box on a missing file";
    keys("Escape");
    if (!waitFor([&] { return focusedWindow() == fileDialog; }, 30s)) {
        ADD_FAILURE() << "after the file dialog's box closed the X input focus is on '" << focused()
                      << "', not on the file dialog";
        x("xdotool windowfocus " + fileDialog);
    }
    road("the file dialog of Setup", "", "Select MIDI Editor", "Escape", "Conversion Results");
    road("the results window", "", "Conversion Results", "alt+l", kMain);

    // Help from the main window opens beside it, and Esc gives the keys back.
    ASSERT_TRUE(settledOn(kMain));
    keys("alt+h h");
    ASSERT_TRUE(focusOn("Veltrane Help")) << "focus: '" << focused() << "'";
    EXPECT_LE(2 * covered(kMain, "Veltrane Help"), area(kMain))
        << "help covers more than half of the main window";
    keys("Escape");
    EXPECT_TRUE(focusOn(kMain)) << "after help closed the focus is on '" << focused() << "'";

    // The program ends by its menu; No to saving the project the conversion changed.
    ASSERT_TRUE(settledOn(kMain));
    keys("alt+f x");
    waitFor([&] { return !program->running() || focused().rfind(kMain, 0) != 0; }, 30s);
    if (program->running()) keys("alt+n");
    EXPECT_TRUE(waitFor([&] { return !program->running(); }, 60s)) << "veltdesk did not end";

    // Again with a project without an audio file: its conversion is a live run, whose panel
    // closes on Esc.
    program.reset();
    startProgram((dir / "live.vpr").string());
    road("the project editor of a live project", "", kProject, "Escape", kMain);
    road("the live panel", "alt+t c", "Real Time Control Panel", "Escape", kMain);
}

// The drum kit editor over the ensemble editor, closed by Esc, Cancel and OK: each time the
// ensemble editor has the keyboard again, on its Edit button (Space opens the kit again), and
// goes on working by keys.
TEST_F(RealXKeyboard, TheDrumKitEditorHandsTheKeyboardBackToTheEnsembleEditor) {
    startProgram((dir / "song.vpr").string());
    ASSERT_TRUE(focusOn(kProject)) << "focus: '" << focused() << "'";
    ASSERT_NO_FATAL_FAILURE(openEnsembleEditor());
    // The percussion part's box is the 24th stop: ticked, it enables its row and the kit's
    // Edit button, ten stops further on.
    ASSERT_TRUE(settledOn(kEnsemble));
    std::string toEdit;
    for (int stop = 0; stop < 23; ++stop) toEdit += "Tab ";
    keys(toEdit + "space Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab");
    for (const auto& [how, close] :
         {std::pair{"Esc", "Escape"}, std::pair{"Cancel", "alt+c"}, std::pair{"OK", "Return"}})
        road(std::string("the drum kit editor closed by ") + how, "space", "Edit Drum Kit", close,
             kEnsemble);
    road("the ensemble editor after the drum kit editor", "", kEnsemble, "Escape", kProject);
    road("the project editor after the ensemble editor", "", kProject, "Escape", kMain);
}

// Help left open after the window it explains has closed, then closed itself: the keyboard goes
// to the topmost modal window still shown, else to the main window. Nothing in the window
// manager reaches help by keys; the test gives it the focus as a click would.
TEST_F(RealXKeyboard, HelpClosedAfterItsWindowGivesTheKeyboardToTheWindowUnder) {
    const auto helpOn = [&](const std::string& what) {
        ASSERT_TRUE(settledOn(what));
        keys("F1");
        ASSERT_TRUE(waitFor([&] { return helpFocused(); }, 30s)) << "focus: '" << focused() << "'";
        giveFocusTo("^" + what);
    };
    const auto closeHelp = [&](const std::string& under) {
        giveFocusTo("Veltrane Help$");
        ASSERT_TRUE(waitFor([&] { return helpFocused(); }, 30s)) << "focus: '" << focused() << "'";
        keys("Escape");
        if (!focusOn(under)) {
            ADD_FAILURE() << "after help closed the X input focus is on '" << focused()
                          << "', not on " << under;
            giveFocusTo("^" + under);
        }
    };
    startProgram((dir / "song.vpr").string());
    ASSERT_TRUE(focusOn(kProject)) << "focus: '" << focused() << "'";
    // Help on the ensemble editor, which closes under it: the project editor is still modal.
    ASSERT_NO_FATAL_FAILURE(openEnsembleEditor());
    ASSERT_NO_FATAL_FAILURE(helpOn(kEnsemble));
    road("the ensemble editor with its help open", "", kEnsemble, "Escape", kProject);
    ASSERT_NO_FATAL_FAILURE(closeHelp(kProject));
    // Help on the project editor, which closes under it: no modal window is left.
    ASSERT_NO_FATAL_FAILURE(helpOn(kProject));
    road("the project editor with its help open", "", kProject, "Escape", kMain);
    ASSERT_NO_FATAL_FAILURE(closeHelp(kMain));
}

// A decoding window over the project editor: the second audio file of the project is an MP3,
// whose decoder (standing in for a long decode) is still working when Esc cancels it.
TEST_F(RealXKeyboard, TheMp3WindowCancelledByEscHandsTheKeyboardBack) {
    VELT_REQUIRE(test::missingTools({"lame"}));
    ASSERT_EQ(test::runCommand("lame --quiet " + test::shellQuote((dir / "song.wav").string()) +
                               " " + test::shellQuote((dir / "song.mp3").string()))
                  .exitCode,
              0);
    const fs::path install = dir / "install";
    fs::create_directories(install);
    for (const fs::directory_entry& e : fs::directory_iterator(test::binDir()))
        if (e.path().filename() != "mpunpack")
            fs::create_symlink(e.path(), install / e.path().filename());
    test::writeFile(install / "mpunpack", "#!/bin/sh\nexec /bin/sleep 600\n");
    fs::permissions(install / "mpunpack", fs::perms::owner_all, fs::perm_options::add);
    test::writeFile(dir / "two.vpr", "[audio]\nAudioFile=" + (dir / "song.wav").string() + "|" +
                                         (dir / "song.mp3").string() + "\n[other]\nVprFormat=3\n");
    startProgram((dir / "two.vpr").string(), install.string() + "/");
    ASSERT_TRUE(focusOn(kProject)) << "focus: '" << focused() << "'";
    // The file list is the stop after the tab strip; Down chooses the MP3.
    road("the MP3 window", "Tab Down", "MP3 Decoder", "Escape", kProject);
    road("the project editor after the MP3 window", "", kProject, "Escape", kMain);
}

// The wizard, and the windows it opens: the Tap Extender after a tapped tempo, the project
// editor from its last page; then the wizard itself, cancelled.
TEST_F(RealXKeyboard, TheWizardAndTheWindowsItOpensHandTheKeyboardBack) {
    // Twenty seconds of audio: time to tap along before it ends.
    ASSERT_EQ(test::runCommand("sox -n -r 44100 -b 16 -c 1 " +
                               test::shellQuote((dir / "long.wav").string()) +
                               " synth 20 sine 440 gain -6")
                  .exitCode,
              0);
    // A start without a project opens the help contents and the wizard.
    startProgram("");
    ASSERT_TRUE(settledOn(kWizard)) << "focus: '" << focused() << "'";
    // The audio comes from a file (the third option), chosen in the file dialog by its name.
    keys("Down Down alt+n");
    ASSERT_TRUE(settledOn("Select Audio File")) << "focus: '" << focused() << "'";
    ASSERT_EQ(
        x("xdotool type --delay 20 " + test::shellQuote((dir / "long.wav").string())).exitCode, 0);
    keys("Return");
    ASSERT_TRUE(settledOn(kWizard + " - Select Audio File")) << "focus: '" << focused() << "'";

    // Next until the tapping page.
    const std::string tapPage = kWizard + " - Tap in the Tempo";
    ASSERT_NO_FATAL_FAILURE(nextUntil(tapPage));
    // Play, the stop after Next (the audio plays once the sound output has started), five
    // taps, Stop.
    keys("Tab space");
    ASSERT_TRUE(waitFor([&] { return playing(); }, 30s)) << "the audio did not start";
    keys("space space space space space");
    road("the Tap Extender", "Tab space", "Tap Extender", "Escape", tapPage);

    // Next until the last page, whose first stop is Open Project Editor.
    const std::string lastPage = kWizard + " - Ready to Generate MIDI File";
    ASSERT_NO_FATAL_FAILURE(nextUntil(lastPage));
    road("the project editor from the wizard", "space", kProject, "Escape", lastPage);

    // Cancel, and Yes to the question: the wizard closes.
    ASSERT_TRUE(settledOn(lastPage));
    keys("alt+c");
    ASSERT_TRUE(waitFor([&] { return focused() == "Veltrane Rizaduzede"; }, 30s))
        << "no question box; focus: '" << focused() << "'";
    keys("alt+y");
    EXPECT_TRUE(focusOn(kMain)) << "after the wizard closed the focus is on '" << focused() << "'";
}

}  // namespace
}  // namespace velt::desk
