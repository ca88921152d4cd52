#include "piano_score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "midicsv_reader.h"

namespace velt::test {

namespace {

// A small linear congruential generator: the same piece on every machine.
class Lcg {
  public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    int below(int n) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
    }

  private:
    uint32_t state_;
};

}  // namespace

std::vector<ScoreNote> pianoPiece(double seconds) {
    static const int kScale[] = {0, 2, 4, 5, 7, 9, 11};  // C major
    Lcg random(20261209);
    std::vector<ScoreNote> notes;
    // Melody: quarters and eighths over C4..C6, moving by small steps.
    int degree = 14;
    for (double t = 0.25; t < seconds - 1;) {
        double length = random.below(3) == 0 ? 0.25 : 0.5;
        degree = std::clamp(degree + random.below(5) - 2, 7, 21);
        int key = 48 + 12 * (degree / 7) + kScale[degree % 7];
        notes.push_back({t, length * 0.9, key, 80 + random.below(30)});
        t += length;
    }
    // Bass: a half note every two beats in E2..G3, sometimes with its fifth above.
    for (double t = 0.25; t < seconds - 1.5; t += 1.0) {
        int root = 40 + random.below(16);
        notes.push_back({t, 0.9, root, 70 + random.below(20)});
        if (random.below(4) == 0) notes.push_back({t, 0.9, root + 7, 65 + random.below(20)});
    }
    std::sort(notes.begin(), notes.end(),
              [](const ScoreNote& a, const ScoreNote& b) { return a.onset < b.onset; });
    return notes;
}

std::vector<ScoreNote> scoreNotes(const MidiContents& midi, bool applyBends) {
    std::vector<ScoreNote> notes;
    for (const MidiNote& n : midi.notes) {
        // The bend in force at a note-on: the last one sent up to the note's tick (the engine
        // sends a note's bend at its own tick, beside the note-on).
        int bend = 8192;
        if (applyBends)
            for (const MidiPitchBend& b : midi.pitchBends)
                if (b.channel == n.channel && b.tick <= n.tick) bend = b.value;
        const int key = n.key + static_cast<int>(std::lround((bend - 8192) / 4096.0));
        const double onset = midi.seconds(n.tick);
        const double length = n.length < 0 ? 0 : midi.seconds(n.tick + n.length) - onset;
        notes.push_back({onset, length, key, n.velocity});
    }
    return notes;
}

double onsetFMeasure(const std::vector<ScoreNote>& score, const std::vector<ScoreNote>& found,
                     double window) {
    if (score.empty() && found.empty()) return 1;
    std::vector<bool> used(score.size(), false);
    int matched = 0;
    for (const ScoreNote& f : found) {
        int best = -1;
        for (size_t i = 0; i < score.size(); ++i) {
            if (used[i] || score[i].key != f.key) continue;
            double distance = std::fabs(score[i].onset - f.onset);
            if (distance <= window &&
                (best < 0 || distance < std::fabs(score[best].onset - f.onset)))
                best = static_cast<int>(i);
        }
        if (best >= 0) {
            used[best] = true;
            ++matched;
        }
    }
    double precision = found.empty() ? 0 : double(matched) / found.size();
    double recall = score.empty() ? 0 : double(matched) / score.size();
    return precision + recall == 0 ? 0 : 2 * precision * recall / (precision + recall);
}

}  // namespace velt::test
