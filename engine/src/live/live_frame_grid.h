// The frames a live run analyses: the blocks a file run of the captured audio would read, each
// analysed once its audio has come. So a live run's frames, and the levels, onsets and note
// lengths the tracker gets from them, are that file run's.
#pragma once

#include <cstdint>
#include <optional>

#include "audio/wave_header.h"

namespace velt::engine {

constexpr double kLiveSampleRate = 44100;  // samples a second of the live capture
// Where the first frame starts, in samples from the start of capture: a file run of a canonical
// WAV file (a 44-byte header, the "data" tag at byte 36) reads its first block
// kFirstSampleAfterDataTag bytes after the tag, 12 samples (16-bit mono) into the data.
constexpr int64_t kLiveGridStartSamples = (36 + kFirstSampleAfterDataTag - 44) / 2;
static_assert(kLiveGridStartSamples == 12);
// A hop no file run accepts is held to one the loop can follow: a sample .. ten seconds.
constexpr double kShortestLiveHopSamples = 1;
constexpr double kLongestLiveHopSamples = 10 * kLiveSampleRate;
// A run whose next frame lies further behind the audio than this (a starved process) goes on from
// the newest frame whose audio has come instead of analysing every frame in between.
constexpr double kLiveCatchUpSamples = kLiveSampleRate;  // one second
constexpr int64_t kLiveCatchUpFrames = 1000;

// The hop of a live run's frames, in samples: the file run's hop held to the range above; a
// hop that is not a number (no file run's timing) gives one frame every 10 ms.
double LiveGridHop(double fileRunHop);

// The grid itself: frame n starts kLiveGridStartSamples + round(n hops) samples into the capture
// (rounded as a file run rounds its block positions) and is blockLength samples long.
class LiveFrameGrid {
  public:
    // hop: the file run's hop (held as LiveGridHop holds it); blockLength: samples a frame.
    LiveFrameGrid(double hop, int64_t blockLength)
        : hop_(LiveGridHop(hop)), blockLength_(blockLength) {}

    // With `heard` samples captured: when the next frame lies more than a second or
    // kLiveCatchUpFrames frames behind them, skips to the newest frame whose audio has come.
    // Returns the number of frames skipped.
    int64_t catchUp(int64_t heard);
    // The end (one past its last sample) of the next frame whose audio has all come by `heard`,
    // and the grid moves on past it; nothing when that frame's audio has not come yet.
    std::optional<int64_t> takeDue(int64_t heard);

    int64_t nextStart() const;  // where the next frame starts, in samples from the capture's start
    int64_t blockLength() const { return blockLength_; }

  private:
    double hop_;
    int64_t blockLength_;
    // The next frame's distance from the first, in samples, summed hop by hop as a file run sums.
    double hops_ = 0;
};

}  // namespace velt::engine
