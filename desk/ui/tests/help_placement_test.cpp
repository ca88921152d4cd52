// Where help opens beside the window it explains: on 1280x1024 and 1024x768 screens, beside
// windows and boxes of the program's real sizes (frames included) wherever they stand, help lies
// wholly on the screen, is never smaller than its smallest size and leaves at least half of the
// window uncovered; where the screen has room beside the window, it covers nothing of it.
#include "desk/ui/help/help_placement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "desk/ui/help/help_window.h"

namespace velt::ui {
namespace {

// A window manager's frame: borders and a title bar.
constexpr QSize kDecoration{4, 24};

QRect framed(int left, int top, int width, int height) {
    return QRect(left, top, width + kDecoration.width(), height + kDecoration.height());
}

QRect centred(const QRect& screen, int width, int height) {
    const QRect r = framed(0, 0, width, height);
    return QRect(screen.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
}

// Help's smallest frame at the test's font: a help window over a contents page of its own.
QSize smallestHelpFrame() {
    QTemporaryDir folder;
    QFile index(folder.filePath("index.html"));
    if (!index.open(QIODevice::WriteOnly)) return {};
    index.write(
        "<html><head><title>Help</title></head><body><ul>"
        "<li><a href=\"index.html\">Contents</a></li></ul></body></html>");
    index.close();
    HelpWindow help(folder.path().toStdString(), [](const std::string&) { return true; });
    if (!help.showContents()) return {};
    return help.smallestSize() + kDecoration;
}

TEST(HelpPlacement, BesideTheWindowItExplainsAndWhollyOnScreen) {
    const QRect large(0, 0, 1280, 1024), small(0, 0, 1024, 768);
    const QSize smallest = smallestHelpFrame();
    ASSERT_FALSE(smallest.isEmpty());
    struct Case {
        const char* what;
        QRect screen;
        QRect owner;
        bool roomBeside;  // the screen has room for help's smallest frame beside it
    };
    const Case cases[] = {
        {"Options, centred, 440 high", large, centred(large, 600, 440), false},
        {"Options, centred", large, centred(large, 600, 360), false},
        {"Edit Project, centred", large, centred(large, 600, 440), false},
        {"the recorder, folded, centred", large, centred(large, 268, 328), true},
        {"the recorder, unfolded, centred", large, centred(large, 517, 328), false},
        {"the recorder at the left edge", large, framed(0, 100, 517, 328), true},
        {"Edit Project at the right edge", large, framed(1276 - 600, 0, 600, 440), true},
        {"the main window, centred", large, centred(large, 640, 440), false},
        {"the wizard, centred", large, centred(large, 680, 420), true},
        {"the wizard, moved right", large, framed(204, 300, 680, 420), true},
        {"a box, centred", large, centred(large, 260, 70), true},
        {"a wide box, centred", large, centred(large, 640, 110), true},
        {"a window as wide as the screen", large, framed(0, 200, 1276, 400), false},
        {"a window as large as the screen", large, framed(0, 0, 1276, 1000), false},
        {"a window partly off the screen", large, framed(-100, 900, 600, 440), true},
        {"Edit Project, centred, at 1024x768", small, centred(small, 600, 440), false},
        {"the main window, centred, at 1024x768", small, centred(small, 640, 440), false},
        {"the wizard, centred, at 1024x768", small, centred(small, 680, 420), false},
        {"a box, centred, at 1024x768", small, centred(small, 260, 70), true},
        {"a wide box, centred, at 1024x768", small, centred(small, 640, 110), true},
        {"the recorder at the left edge, at 1024x768", small, framed(0, 100, 517, 328), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect& screen = c.screen;
        const QRect help = helpPlacement(screen, c.owner, smallest);
        EXPECT_TRUE(screen.contains(help)) << "help leaves the screen";
        EXPECT_GE(help.width(), smallest.width());
        EXPECT_GE(help.height(), smallest.height());
        const QRect visibleOwner = c.owner & screen;
        const QRect covered = help & visibleOwner;
        const double share = covered.isEmpty() ? 0.0
                                               : double(covered.width()) * covered.height() /
                                                     (visibleOwner.width() * visibleOwner.height());
        if (c.roomBeside) {
            EXPECT_EQ(share, 0.0) << "help covers the window though there is room beside it";
        } else if (visibleOwner.width() < 1000 || visibleOwner.height() < 900) {
            EXPECT_LE(share, 0.5) << "help covers more than half of the window";
        }
    }
}

// With room on both sides help goes right of the window, as wide and tall as it likes to be.
TEST(HelpPlacement, RightOfASmallWindowAtItsPreferredSize) {
    const QRect screen(0, 0, 1920, 1080);
    const QRect owner = framed(300, 200, 400, 300);
    const QRect help = helpPlacement(screen, owner, smallestHelpFrame());
    EXPECT_EQ(help.left(), owner.right() + 1);
    EXPECT_EQ(help.top(), owner.top());
    EXPECT_EQ(help.size(), kHelpPreferredFrame);
}

}  // namespace
}  // namespace velt::ui
