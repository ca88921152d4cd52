// A reproducible test piece for transcription: a piano score, rendered as every score is
// (score_render.h); transcribed notes as a score, to measure them against it.
#pragma once

#include <vector>

#include "support/score_render.h"

namespace velt::test {

using velt::tools::renderMonoScore;
using velt::tools::renderScore;
using velt::tools::scoreCsv;
using velt::tools::ScoreNote;

// A piano piece of the given length: a melody over a slower bass line with occasional chords,
// keys within 40..84, the same notes on every call.
std::vector<ScoreNote> pianoPiece(double seconds);

struct MidiContents;

// The notes of a MIDI file as score notes (onset and length in seconds through its tempo map).
// With bends applied a key includes the channel's pitch bend at the note-on (two half steps
// range), rounded to the nearest key: a line kept on its key with a bend sounds the next key.
std::vector<ScoreNote> scoreNotes(const MidiContents& midi, bool applyBends);

// Onset-and-pitch F-measure of transcribed notes against the score: a transcribed note matches
// an unmatched score note of the same key whose onset lies within the window (seconds).
double onsetFMeasure(const std::vector<ScoreNote>& score, const std::vector<ScoreNote>& found,
                     double window = 0.07);

}  // namespace velt::test
