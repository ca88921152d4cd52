// Meta event types of Standard MIDI Files that more than one program writes or reads: the engine
// writes them (and passes the tempo between its stages as an event status), the reader and the
// recorder's master-file scan read them.
#pragma once

namespace velt::platform::smf {

// FF 51 03 tt tt tt: the tempo, microseconds per quarter note in three bytes, high byte first.
constexpr int kTempoMeta = 0x51;

// FF 58 04 nn dd cc bb: the time signature: numerator, the denominator as a power of two, MIDI
// clocks per metronome click and notated 32nd notes per quarter.
constexpr int kTimeSignatureMeta = 0x58;

// FF 59 02 sf mi: the key signature: sharps (above 0) or flats (below 0), and 1 for minor.
constexpr int kKeySignatureMeta = 0x59;

// FF 2F 00: the end of a track, its last event.
constexpr int kEndOfTrackMeta = 0x2F;

}  // namespace velt::platform::smf
