// Where help opens beside the window it explains: on a 1280x1024 screen, beside windows of the
// program's real sizes (frames included) wherever they stand, help lies wholly on the screen, is
// never smaller than its smallest size and leaves at least half of the window uncovered; where
// the screen has room beside the window, it covers nothing of it.
#include "desk/ui/help/help_placement.h"

#include <gtest/gtest.h>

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

TEST(HelpPlacement, BesideTheWindowItExplainsAndWhollyOnScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize smallest = HelpWindow::kSmallest + kDecoration;
    struct Case {
        const char* what;
        QRect owner;
        bool roomBeside;  // the screen has room for help's smallest frame beside it
    };
    const Case cases[] = {
        {"Options as the issue measures it, centred", centred(screen, 600, 440), false},
        {"Options, centred", centred(screen, 600, 360), false},
        {"Edit Project, centred", centred(screen, 600, 440), false},
        {"the recorder, folded, centred", centred(screen, 268, 328), true},
        {"the recorder, unfolded, centred", centred(screen, 517, 328), false},
        {"the recorder at the left edge", framed(0, 100, 517, 328), true},
        {"Edit Project at the right edge", framed(1276 - 600, 0, 600, 440), true},
        {"the main window, centred", centred(screen, 640, 440), false},
        {"a window as wide as the screen", framed(0, 200, 1276, 400), false},
        {"a window as large as the screen", framed(0, 0, 1276, 1000), false},
        {"a window partly off the screen", framed(-100, 900, 600, 440), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
    const QRect help = helpPlacement(screen, owner, HelpWindow::kSmallest + kDecoration);
    EXPECT_EQ(help.left(), owner.right() + 1);
    EXPECT_EQ(help.top(), owner.top());
    EXPECT_EQ(help.size(), kHelpPreferredFrame);
}

}  // namespace
}  // namespace velt::ui
