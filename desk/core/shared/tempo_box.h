// The rule every tempo box follows when it is left. A number is the tempo, held to the tempo
// range; a text that holds no number (the box erased, a lone point) asks for no tempo at all:
// the box gets back what it showed before and the tempo stays.
#pragma once

#include <string>

namespace velt::ui {
class TextBox;
}

namespace velt::desk {

// The part of that rule for a text with no number: when the box's text holds none, puts back
// `shownBefore` (when given) and returns true. A page that mirrors a window's tempo box checks
// its own box so before it hands the text on, `shownBefore` being the window's box.
bool PutBackErasedTempo(ui::TextBox& box, const std::string* shownBefore);

// Checks `box` for the window that holds `tempo`. A number beyond the range gives way to the
// nearer bound, which becomes the tempo; one inside it becomes the tempo while the box is
// enabled (a disabled box is written with a rounded tempo whose exact value is kept). A text
// with no number gets back `shownBefore` (is left as it is when that is null), and the tempo is
// kept also when the box's change handler checks the text put back. Returns whether the text
// held a number.
bool LeaveTempoBox(ui::TextBox& box, float& tempo, const std::string* shownBefore);

}  // namespace velt::desk
