// The tempo a project can hold, in beats per minute, and the part of it that the tempo gauges
// show: every tempo box holds its number to 5 ... 1080, and a needle drawn for a tempo beyond
// 5 ... 235 rests at the end of its dial. The speed a recording is transcribed at, in percent
// of its own pace, is held to 25 ... 400, the whole of its gauge. One click of a box's up-down
// moves it by its named step.
#pragma once

#include <cstdint>

namespace velt::desk {

constexpr int32_t kSlowestTempo = 5;
constexpr int32_t kFastestTempo = 1080;
constexpr int32_t kFastestGaugeTempo = 235;  // the tempo at the right end of a tempo gauge
constexpr double kTempoSpinStep = 5;         // BPM per click of the tempo up-down

constexpr int32_t kSlowestSpeed = 25;
constexpr int32_t kFastestSpeed = 400;
constexpr double kSpeedSpinStep = 5;  // percent per click of the speed up-down

}  // namespace velt::desk
