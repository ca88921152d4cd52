// Where the help window opens: beside the window it explains, so that both can be read. Pure
// geometry in pixels, frames included.
#pragma once

#include <QRect>
#include <QSize>

namespace velt::ui {

// The help window's frame as it opens, on `screen` (the free area), beside `owner` (the explained
// window's frame): right of it or left of it where there is room for help's `smallest` frame
// (as wide as help likes to be where there is room for that), else where it covers the least of
// the owner: then it is as narrow or as short as `smallest` allows and as tall or wide as the
// screen, since its text wraps. Always wholly on the screen.
QRect helpPlacement(const QRect& screen, const QRect& owner, const QSize& smallest);

// The frame help likes to have where there is room (text and contents side by side).
inline constexpr QSize kHelpPreferredFrame{880, 640};

}  // namespace velt::ui
