#include "desk/core/shared/tempo_box.h"

#include "desk/core/shared/numeric_box.h"
#include "desk/core/shared/tempo_range.h"
#include "desk/ui/ui.h"

namespace velt::desk {

bool LeaveTempoBox(ui::TextBox& box, float& tempo, const std::string* shownBefore) {
    double value = 0;
    if (!ReadBoxNumber(box.Text(), value)) {
        const float held = tempo;
        if (shownBefore) box.setText(*shownBefore);
        tempo = held;
        return false;
    }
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
