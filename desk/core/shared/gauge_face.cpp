/*
 * Draws the gauge face onto a picture and points a line control as the needle. The face's arc is
 * traced from a lambda that maps a radius and an angle to picture coordinates. PointNeedle clamps
 * the value, finds the dial's centre in its container's coordinates and hands the ends to ArcX and
 * ArcY.
 */
#include "desk/core/shared/gauge_face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "desk/core/shared/key_names.h"
#include "desk/core/shared/tempo_range.h"

namespace velt::desk {

void DrawGaugeFace(ui::PictureBox& dial) {
    constexpr long kFace = 0xFFFFFF, kInk = 0x404040, kHub = 0x202020;
    dial.setBackColor(kFace);  // clears
    const double cx = dial.ScaleWidth() / 2, cy = dial.ScaleHeight() / 2;
    const double ay = cy - kGaugeArcRaise;
    auto at = [&](double radius, double angle) {
        // An angle of 0 lands at the left end, pi/2 straight above the arc's centre (y grows
        // downward), and pi at the right end.
        return std::pair{cx - std::cos(angle) * radius, ay - std::sin(angle) * radius};
    };
    // 36 segments of 5 degrees each approximate the half circle.
    constexpr int kSegments = 36;
    for (int i = 0; i < kSegments; ++i) {
        const auto [x1, y1] = at(kGaugeRadius, std::numbers::pi * i / kSegments);
        const auto [x2, y2] = at(kGaugeRadius, std::numbers::pi * (i + 1) / kSegments);
        dial.Line(x1, y1, x2, y2, kInk);
    }
    for (double angle : {0.0, std::numbers::pi / 2, std::numbers::pi}) {
        // The ticks run 90 twips inward from the arc at the left end, the top and the right end.
        const auto [x1, y1] = at(kGaugeRadius - 90, angle);
        const auto [x2, y2] = at(kGaugeRadius, angle);
        dial.Line(x1, y1, x2, y2, kInk);
    }
    // The hub is a 90-twip filled square on the picture's centre, where the needle turns.
    dial.Line(cx - 45, cy - 45, cx + 45, cy + 45, kHub, ui::PictureBox::FilledBox);
}

void PointNeedle(const ui::Control& dial, ui::Line& needle, NeedleTip tip, int value, int first,
                 int last) {
    // The centre is taken from the control's position and size in its container, the coordinates
    // the needle line uses.
    const auto cx = static_cast<int16_t>(std::lround(dial.Left() + dial.Width() / 2));
    const auto cy = static_cast<int16_t>(std::lround(dial.Top() + dial.Height() / 2));
    const auto from = static_cast<int16_t>(first), to = static_cast<int16_t>(last);
    // The value is clamped to first..last before it is narrowed to int16_t.
    const auto at = static_cast<int16_t>(std::clamp(value, first, last));
    const int16_t x = ArcX(cx, to, from, at), y = ArcY(cy, to, from, at);
    if (tip == NeedleTip::End1)
        needle.setEnds(x, y, cx, cy);
    else
        needle.setEnds(cx, cy, x, y);
}

void PointTempoNeedle(const ui::Control& dial, ui::Line& needle, NeedleTip tip, int tempo) {
    PointNeedle(dial, needle, tip, tempo, kSlowestTempo, kFastestGaugeTempo);
}

}  // namespace velt::desk
