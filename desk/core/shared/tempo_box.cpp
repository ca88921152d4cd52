/*
 * Applies the tempo box rule when a box is left, reading the text with ReadBoxNumber and holding
 * numbers to the tempo range.
 */
#include "desk/core/shared/tempo_box.h"

#include "desk/core/shared/numeric_box.h"
#include "desk/core/shared/tempo_range.h"
#include "desk/ui/ui.h"

namespace velt::desk {

bool PutBackErasedTempo(ui::TextBox& box, const std::string* shownBefore) {
    double value = 0;
    // A text that holds a number leaves the box untouched and gives false.
    if (ReadBoxNumber(box.Text(), value)) return false;
    if (shownBefore) box.setText(*shownBefore);
    return true;
}

bool LeaveTempoBox(ui::TextBox& box, float& tempo, const std::string* shownBefore) {
    double value = 0;
    if (!ReadBoxNumber(box.Text(), value)) {
        const float held = tempo;  // kept also when the change handler checks the text put back
        PutBackErasedTempo(box, shownBefore);
        tempo = held;
        return false;
    }
    // With the range 40..250, for example, 300 would give 250 in the box and in the tempo.
    if (value > kFastestTempo) {
        box.setText(std::to_string(kFastestTempo));
        tempo = kFastestTempo;
    } else if (value < kSlowestTempo) {
        box.setText(std::to_string(kSlowestTempo));
        tempo = kSlowestTempo;
    } else if (box.Enabled()) {
        tempo = static_cast<float>(value);
    }
    return true;
}

}  // namespace velt::desk
