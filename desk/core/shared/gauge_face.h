// The face and the needle of the tempo and speed gauges: the needle's tip travels a half circle
// of 500 twips around the point 60 twips above the picture's centre (ArcX, ArcY), and the needle
// turns about the picture's centre. The face draws that arc, ticks at its ends and middle, and
// the hub.
#pragma once

#include "desk/ui/ui.h"

namespace velt::desk {

constexpr double kGaugeRadius = 500;      // twips from the arc's centre to the needle's tip
constexpr double kGaugeArcRaise = 60;     // the arc's centre above the picture's centre
constexpr double kGaugeMinHeight = 1200;  // room for the tip at the top and the hub below

// Clears the picture to white and draws the face.
void DrawGaugeFace(ui::PictureBox& dial);

enum class NeedleTip { End1, End2 };  // the end of the needle's line that lies on the arc

// Points the needle at `value` on the arc that runs from `first` at its left end to `last` at
// its right, a value beyond resting at the nearer end; the line's other end is the dial's centre.
void PointNeedle(const ui::Control& dial, ui::Line& needle, NeedleTip tip, int value, int first,
                 int last);

// A tempo gauge's needle at a whole-number tempo.
void PointTempoNeedle(const ui::Control& dial, ui::Line& needle, NeedleTip tip, int tempo);

}  // namespace velt::desk
