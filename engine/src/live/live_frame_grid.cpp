#include "live/live_frame_grid.h"

#include <algorithm>
#include <cmath>

#include "live/live_io.h"

namespace velt::engine {

double LiveGridHop(double fileRunHop) {
    return std::isfinite(fileRunHop)
               ? std::clamp(fileRunHop, kShortestLiveHopSamples, kLongestLiveHopSamples)
               : double(kLiveFrameSamples);
}

int64_t LiveFrameGrid::nextStart() const {
    return kLiveGridStartSamples + int64_t(std::trunc(hops_ + 0.5));
}

int64_t LiveFrameGrid::catchUp(int64_t heard) {
    const double behind = double(heard - blockLength_) - (kLiveGridStartSamples + hops_);
    if (!(behind > kLiveCatchUpSamples || behind > double(kLiveCatchUpFrames) * hop_)) return 0;
    // The hops are added one by one, as a file run adds them, so that the frames after the skip
    // start where that run's do.
    const auto skipped = int64_t(std::floor(behind / hop_));
    for (int64_t i = 0; i < skipped; ++i) hops_ += hop_;
    return skipped;
}

std::optional<int64_t> LiveFrameGrid::takeDue(int64_t heard) {
    const int64_t end = nextStart() + blockLength_;
    if (end > heard) return std::nullopt;
    hops_ += hop_;
    return end;
}

}  // namespace velt::engine
