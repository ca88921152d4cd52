// Help under a real X server, closed from every window that opens it: by Esc, by Return on its
// Close button and by the window manager's close. Each time the keyboard must go to the window
// help explained (or, when that has closed, to the one under it) at once, not when the timing
// allows: the screen is 1024x768, where help stands squeezed beside its window and often over the
// parked pointer, so that twm moves the focus to the bare desktop as help closes. Opened from a
// box, help stands beside the box, its title bar included, and the box's OK still works by key.
#include <sstream>

#include "real_x_keyboard.h"

namespace velt::desk {
namespace {

using namespace real_x;

class RealXKeyboardHelp : public RealXKeyboard {
  protected:
    RealXKeyboardHelp() { screen = "1024x768"; }

    // Help opened by `open` typed on the window titled `from`; the keys are then on its topic
    // list.
    void helpFrom(const std::string& from, const std::string& open = "F1") {
        ASSERT_TRUE(settledOn(from)) << "focus: '" << focused() << "'";
        keys(open);
        ASSERT_TRUE(waitFor([&] { return helpFocused(); }, 30s))
            << "no help from " << from << " (focus: '" << focused() << "')";
    }
    // Help, which has the keyboard, closed by `close`: the X input focus must come to the window
    // titled `under` within a few seconds and stay there. When it does not, the failure is noted
    // and the test gives that window the focus itself, as a user's click would.
    void closeHelp(const std::string& what, const std::string& close, const std::string& under) {
        ASSERT_TRUE(waitFor([&] { return helpFocused(); }, 30s)) << "focus: '" << focused() << "'";
        keys(close);
        if (!waitFor([&] { return focused().rfind(under, 0) == 0; }, 5s) || !settledOn(under)) {
            ADD_FAILURE() << what << ": after help closed the X input focus is on '" << focused()
                          << "', not on " << under;
            giveFocusTo("^" + under);
            ASSERT_TRUE(focusOn(under));
        }
    }
    // Help from the window titled `window` (F1, or its Help button by `open`), closed by Esc and
    // then by Return on Close.
    void escAndClose(const std::string& what, const std::string& window,
                     const std::string& open = "F1") {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(helpFrom(window, open));
        ASSERT_NO_FATAL_FAILURE(closeHelp(what + ", Esc", "Escape", window));
        ASSERT_NO_FATAL_FAILURE(helpFrom(window, open));
        ASSERT_NO_FATAL_FAILURE(closeHelp(what + ", Return on Close", kReturnOnClose, window));
    }

    // The frame twm put the window whose title matches `pattern` in, with its title bar (a box
    // kept above its owner may have none; help has one), inside twm's thin outer border.
    Frame managedFrame(const std::string& pattern) {
        std::istringstream ids(
            x("xdotool search --onlyvisible --name " + test::shellQuote(pattern) + " 2>/dev/null")
                .output);
        std::string id;
        std::getline(ids, id);
        const std::string tree = x("xwininfo -tree -id " + id + " 2>/dev/null").output;
        const size_t parent = tree.find("Parent window id: ");
        if (id.empty() || parent == std::string::npos) return {};
        const std::string info =
            x("xwininfo -id " + tree.substr(parent + 18, tree.find(' ', parent + 18) - parent - 18))
                .output;
        auto value = [&](const std::string& name) {
            const size_t at = info.find(name + ":");
            return at == std::string::npos ? 0 : std::stoi(info.substr(at + name.size() + 1));
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                value("Height")};
    }
    // How much of the frame of the window titled `under` help's frame covers, in pixels.
    long helpCovers(const std::string& under) {
        const Frame u = managedFrame("^" + under + "$"), h = managedFrame("Veltrane Help$");
        EXPECT_GT(u.width, 0) << "no frame for " << under;
        EXPECT_GT(h.width, 0) << "no frame for help";
        return overlap(u, h);
    }

    static constexpr const char* kReturnOnClose = "shift+Tab Return";
};

TEST_F(RealXKeyboardHelp, ClosingHelpGivesTheKeyboardToTheWindowUnderIt) {
    startProgram((dir / "song.vpr").string());
    ASSERT_TRUE(focusOn(kProject)) << "focus: '" << focused() << "'";

    // The project editor: ten times Esc in one run, then Return on Close and twm's close.
    for (int time = 1; time <= 10; ++time) {
        SCOPED_TRACE("Esc, time " + std::to_string(time));
        ASSERT_NO_FATAL_FAILURE(helpFrom(kProject));
        ASSERT_NO_FATAL_FAILURE(
            closeHelp("the project editor, Esc " + std::to_string(time), "Escape", kProject));
    }
    ASSERT_NO_FATAL_FAILURE(helpFrom(kProject));
    ASSERT_NO_FATAL_FAILURE(
        closeHelp("the project editor, Return on Close", kReturnOnClose, kProject));
    ASSERT_NO_FATAL_FAILURE(helpFrom(kProject));
    ASSERT_NO_FATAL_FAILURE(closeHelp("the project editor, twm's close", "alt+F4", kProject));

    // The recorder and the CD window (the third and fourth stops of the project editor), by their
    // Help buttons.
    ASSERT_NO_FATAL_FAILURE(opens(kProject, "Tab Tab Tab space", "Record Audio File"));
    ASSERT_NO_FATAL_FAILURE(escAndClose("the recorder", "Record Audio File", "alt+h"));
    road("the recorder", "", "Record Audio File", "Escape", kProject);
    ASSERT_NO_FATAL_FAILURE(opens(kProject, "Tab space", "Direct CD Transfer"));
    ASSERT_NO_FATAL_FAILURE(escAndClose("the CD window", "Direct CD Transfer", "alt+h"));
    road("the CD window", "", "Direct CD Transfer", "Escape", kProject);

    // The ensemble editor, and the drum kit editor over it (the percussion part's box is the
    // 24th stop; ticked, it enables the kit's Edit button, ten stops further on).
    ASSERT_NO_FATAL_FAILURE(openEnsembleEditor());
    ASSERT_NO_FATAL_FAILURE(escAndClose("the ensemble editor", kEnsemble));
    ASSERT_TRUE(settledOn(kEnsemble));
    std::string toEdit;
    for (int stop = 0; stop < 23; ++stop) toEdit += "Tab ";
    keys(toEdit + "space Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab");
    ASSERT_NO_FATAL_FAILURE(opens(kEnsemble, "space", "Edit Drum Kit"));
    ASSERT_NO_FATAL_FAILURE(escAndClose("the drum kit editor", "Edit Drum Kit"));
    road("the drum kit editor", "", "Edit Drum Kit", "Escape", kEnsemble);
    road("the ensemble editor", "", kEnsemble, "Escape", kProject);

    // Help left open over the project editor, which is cancelled under it; then Close in help
    // gives the keyboard to the main window. Nothing in twm reaches help by keys; the test gives
    // it the focus as a click would.
    ASSERT_NO_FATAL_FAILURE(helpFrom(kProject));
    giveFocusTo("^" + kProject);
    road("the project editor with its help open", "", kProject, "Escape", kMain);
    giveFocusTo("Veltrane Help$");
    ASSERT_NO_FATAL_FAILURE(
        closeHelp("help left open after the project editor", kReturnOnClose, kMain));

    // The main window (Help, Contents), and Options over it.
    ASSERT_NO_FATAL_FAILURE(escAndClose("the main window", kMain, "alt+h h"));
    ASSERT_NO_FATAL_FAILURE(opens(kMain, "alt+t o", "Options"));
    ASSERT_NO_FATAL_FAILURE(escAndClose("Options", "Options"));
    road("Options", "", "Options", "Escape", kMain);

    // A box's Help button, in the project editor opened again: a start time it cannot read
    // ("00:99:00") on the Audio tab. Help opens beside the box; once help has closed, the box
    // has the keyboard and Return presses its OK, which puts the focus back on the start box.
    const std::string box = "Project";
    ASSERT_NO_FATAL_FAILURE(opens(kMain, "alt+e p", kProject));
    ASSERT_TRUE(settledOn(kProject));
    keys("alt+a alt+e Tab 0 0 9 9 0 0");  // Entire Range off: the start box takes input
    for (const auto& [how, close] :
         {std::pair{"Esc", "Escape"}, std::pair{"Return on Close", kReturnOnClose}}) {
        SCOPED_TRACE(std::string("help from a box's Help button, ") + how);
        ASSERT_NO_FATAL_FAILURE(opens(kProject, "Tab", box));
        ASSERT_NO_FATAL_FAILURE(helpFrom(box, "alt+h"));
        EXPECT_EQ(helpCovers(box), 0) << "help covers the box";
        ASSERT_NO_FATAL_FAILURE(closeHelp(std::string("the box, ") + how, close, box));
        road("the box", "", box, "Return", kProject);
    }
    // OK by key while help is open (the test gives the box the focus as a click on it would):
    // the box closes and help stays; closed, help gives the keyboard to the project editor.
    ASSERT_NO_FATAL_FAILURE(opens(kProject, "Tab", box));
    ASSERT_NO_FATAL_FAILURE(helpFrom(box, "alt+h"));
    giveFocusTo("^" + box + "$");
    road("the box with help open", "", box, "Return", kProject);
    giveFocusTo("Veltrane Help$");
    ASSERT_NO_FATAL_FAILURE(closeHelp("help left open after the box", "Escape", kProject));

    // A box at the start, over the main window: the project's audio file is no wave file.
    program.reset();
    test::writeFile(dir / "noise.wav", std::string(20000, 'x'));
    test::writeFile(dir / "noise.vpr", "[audio]\nAudioFile=" + (dir / "noise.wav").string() +
                                           "\n[other]\nVprFormat=3\n");
    startProgram((dir / "noise.vpr").string());
    ASSERT_TRUE(settledOn(box)) << "no box on a file that is no wave file; focus: '" << focused()
                                << "'";
    ASSERT_NO_FATAL_FAILURE(helpFrom(box, "alt+h"));
    EXPECT_EQ(helpCovers(box), 0) << "help covers the box at the start";
    ASSERT_NO_FATAL_FAILURE(closeHelp("the box at the start, Esc", "Escape", box));
    road("the box at the start", "", box, "Return", kProject);

    // The live panel of a project without an audio file.
    program.reset();
    startProgram((dir / "live.vpr").string());
    road("the project editor of a live project", "", kProject, "Escape", kMain);
    ASSERT_NO_FATAL_FAILURE(opens(kMain, "alt+t c", "Real Time Control Panel"));
    ASSERT_NO_FATAL_FAILURE(escAndClose("the live panel", "Real Time Control Panel"));
    road("the live panel", "", "Real Time Control Panel", "Escape", kMain);

    // The wizard, which a start without a project opens beside the help contents.
    program.reset();
    startProgram("");
    ASSERT_TRUE(settledOn(kWizard)) << "focus: '" << focused() << "'";
    ASSERT_NO_FATAL_FAILURE(escAndClose("the wizard", kWizard));
}

}  // namespace
}  // namespace velt::desk
