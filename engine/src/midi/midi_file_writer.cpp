// The file side of the MIDI writer: the working file and its placeholder, the events, End of
// Track, the header written over the placeholder, the velocity pass and placing the file.
#include "midi/midi_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "midi/auto_timing.h"
#include "midi/midi_file_place.h"
#include "platform/file_replace/file_replace.h"
#include "platform/midi_file/smf_meta.h"

namespace velt::engine {

using platform::smf::kEndOfTrackMeta;
using platform::smf::kTempoMeta;

MidiFileWriter::MidiFileWriter(MidiWriterParams params)
    : params_(std::move(params)), chordPending_(params_.firstChordWaits) {
    if (params_.autoTiming) meter_ = MakeAutoTimingMeter(params_.tickSeconds);

    namespace fs = std::filesystem;
    target_ = params_.target;
    std::error_code ec;
    // Never write over the audio being converted.
    fs::path audio = params_.audio;
    bool same = fs::equivalent(target_, audio, ec) ||
                fs::weakly_canonical(target_, ec) == fs::weakly_canonical(audio, ec);
    if (same || target_.empty()) throw StageFailure{outcome::kMidiFileNotCreated};
    // A link to a file keeps pointing at it: the file it names is the one replaced at the end.
    target_ = platform::file_replace::ReplacedFile(target_).string();

    file_ = CreateMidiWorkFile(target_, workPath_);
    if (!file_) throw StageFailure{outcome::kMidiFileNotCreated};
    created_ = true;

    std::vector<unsigned char> placeholder(size_t(HeaderAreaSize(params_.reservedBytes)), 0x20);
    if (std::fwrite(placeholder.data(), 1, placeholder.size(), file_.get()) != placeholder.size()) {
        // Nobody holds a writer that failed to start: its working file goes now.
        discard();
        throw StageFailure{outcome::kMidiPlaceholderNotWritten};
    }
}

// Unlike writeByte, this does not add to eventBytes_: callers that write track data through it add
// the count themselves, and the header writes are not counted.
void MidiFileWriter::writeBytesOr(std::span<const unsigned char> bytes, RunOutcome failure) {
    std::FILE* file = file_.get();
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        throw StageFailure{failure};
    }
}

// Every byte written here is counted in eventBytes_, which writeHeader turns into the track
// chunk's length.
void MidiFileWriter::writeByte(int byte) {
    std::FILE* file = file_.get();
    if (file == nullptr || std::fputc(byte & 0xFF, file) == EOF)
        throw StageFailure{outcome::kMidiFileNotCompleted};
    eventBytes_ += 1;
}

void MidiFileWriter::writeVarLen(uint32_t value) {
    for (unsigned char b : EncodeVarLen(value)) writeByte(b);
}

// Chord name meta (0xFF 0x06 marker) and its sequencer-specific twin with the same text.
void MidiFileWriter::writeChordMetas(std::string_view text, bool leadingDelta) {
    // n is written as a single length byte, which the callers keep small by cutting the text to at
    // most five characters. The second event's length, n + 3, counts the three fixed bytes written
    // after it plus the text.
    const int n = int(text.size());
    if (leadingDelta) writeByte(0x00);
    for (int b : {0xFF, 0x06, n}) writeByte(b);
    writeBytesOr({reinterpret_cast<const unsigned char*>(text.data()), text.size()},
                 outcome::kMidiTextNotWritten);
    eventBytes_ += n;
    for (int b : {0x00, 0xFF, 0x7F, n + 3, 0x05, 0x0F, 0x16}) writeByte(b);
    writeBytesOr({reinterpret_cast<const unsigned char*>(text.data()), text.size()},
                 outcome::kMidiTextNotWritten);
    eventBytes_ += n;
    // A meta event ends running status, so the next channel event must write its status byte
    // again.
    runningStatus_ = 0xFF;
}

double MidiFileWriter::write(int& delta, int status, int data1, int data2, int channel,
                             std::string_view chordText) {
    if (channel < 0) return 0;  // the part has no MIDI channel: the delta keeps accumulating

    double leadingSeconds = 0;
    if (params_.autoTiming) {
        // The meter returns leading time in ticks; it is reported to the caller in seconds.
        const int64_t leading = meter_.observe(delta, status, data2);
        if (leading > 0) leadingSeconds = leading * params_.tickSeconds;
    }

    // While the first chord waits, chord metas only store the newest text and write nothing, so
    // delta keeps accumulating. Controller events (0xB0) are written without ending the wait, and
    // any other event ends it.
    if (chordPending_) {
        if (status == 0xFF) {
            pendingChord_ = chordText.substr(0, 5);
            return leadingSeconds;
        }
        if (status != 0xB0) {
            chordPending_ = false;
            if (!params_.autoTiming && !params_.notes.singleKeyMode) {
                writeChordMetas(pendingChord_, true);
                // The first event moves into the first bar: leading whole bars are dropped.
                int bar =
                    int(std::trunc(std::pow(2.0, params_.resolution) /
                                       std::pow(2.0, params_.denominatorExp) * params_.numerator +
                                   0.5));
                if (bar > 0) delta %= bar;
            }
        }
    }

    // Computed in 64 bits; a negative delta is written as 0.
    writeVarLen(uint32_t(std::max<int64_t>(0, int64_t(delta) * kTicksPerHop)));
    delta = 0;

    if (status == 0xFF) {
        writeChordMetas(chordText.substr(0, 5), false);
        return leadingSeconds;
    }
    if (status == kTempoMeta) {
        // For example, data1 500, speedFactor 1 and denominatorExp 2 give 500 * 1000 * 4 / 4 =
        // 500000 microseconds. The clamp keeps the value within the three bytes written below.
        const double micros = std::trunc(data1 * params_.speedFactor * 1000 *
                                         std::pow(2.0, params_.denominatorExp) / 4);
        const int64_t m = int64_t(std::clamp(micros, 0.0, double(kMaxTempoMicros)));
        for (int b :
             {0xFF, kTempoMeta, 0x03, int(m >> 16) & 0xFF, int(m >> 8) & 0xFF, int(m) & 0xFF}) {
            writeByte(b);
        }
        runningStatus_ = kTempoMeta;
        return leadingSeconds;
    }

    // Note events always write their status byte, even when it matches the running status; only
    // other channel events rely on running status.
    const bool note = status == 0x90 || status == 0x80;
    if (note) {
        data1 = MidiNoteKey(params_.notes, data1, channel);
        data2 = MidiNoteVelocity(params_.notes, status, data2);
        if (status == 0x90) {
            // Only note-ons feed the average that scaleVelocities measures its gain factor
            // against.
            velocityTotal_ += data2;
            velocityCount_ += 1;
        }
    }
    const int statusByte = (status & 0xF0) + (channel & 0x0F);
    if (note || statusByte != runningStatus_) writeByte(statusByte);
    runningStatus_ = statusByte;
    writeByte(std::clamp(data1, 0, 127));
    // Program change and channel pressure carry one data byte.
    if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0) writeByte(std::clamp(data2, 0, 127));
    return leadingSeconds;
}

void MidiFileWriter::writeEndOfTrack() {
    for (int b : {0x00, 0xFF, kEndOfTrackMeta, 0x00}) writeByte(b);
}

// The segments follow the layout of BuildHeaderArea: 14 bytes of MThd, 8 bytes of MTrk head, then
// 25 bytes of time signature (8), tempo (7), key signature (6) and the text meta head (4).
// textStart is therefore 47. The segments are written separately so that each failure maps to its
// own outcome.
void MidiFileWriter::writeHeader(HeaderInput in) {
    in.eventBytes = eventBytes_;
    in.reserved = params_.reservedBytes;
    std::vector<unsigned char> header = BuildHeaderArea(in);

    std::FILE* file = file_.get();
    // Flushing before the seek makes sure that buffered event bytes are written at their offsets
    // before the header overwrites the placeholder.
    if (file == nullptr || std::fflush(file) != 0 || fseeko(file, 0, SEEK_SET) != 0) {
        throw StageFailure{outcome::kMidiHeaderNotWritten};
    }
    std::span<const unsigned char> bytes(header);
    const size_t textStart = 22 + 8 + 7 + 6 + 4;
    writeBytesOr(bytes.subspan(0, 14), outcome::kMidiHeaderNotWritten);
    writeBytesOr(bytes.subspan(14, 8), outcome::kMidiTrackHeaderNotWritten);
    writeBytesOr(bytes.subspan(22, textStart - 22), outcome::kMidiFileNotCompleted);
    writeBytesOr(bytes.subspan(textStart, kCreatorText.size()), outcome::kMidiCreatorNotWritten);
    writeBytesOr(bytes.subspan(textStart + kCreatorText.size()), outcome::kMidiFileNotCompleted);
    // The file stays open (and held) for the velocity pass and the placing.
    if (std::fflush(file) != 0) throw StageFailure{outcome::kMidiFileNotCompleted};
}

// The factor is gainFactor * 64 divided by the average note-on velocity; for example, gainFactor 1
// and an average of 32 give 2. Factors below 1 leave the file unchanged, so this pass only ever
// raises velocities.
void MidiFileWriter::scaleVelocities(const VelocityPassParams& params) {
    if (velocityCount_ == 0) return;
    const float factor =
        float(params.gainFactor * 64 / (double(velocityTotal_) / double(velocityCount_)));
    if (factor < 1) return;

    // Through the run's own stream: the file under the working name is only ever this one.
    std::FILE* file = file_.get();
    // Any stream failure here silently leaves the velocities as they were.
    if (file == nullptr || std::fflush(file) != 0) return;  // the velocities stay as they are
    const int64_t start = HeaderAreaSize(params_.reservedBytes);
    if (fseeko(file, start, SEEK_SET) != 0) return;
    std::vector<unsigned char> track;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        track.insert(track.end(), chunk, chunk + got);
    }
    std::vector<unsigned char> before = track;
    ScaleTrackVelocities(track, factor, params.keyMin, params.topKey, params.threshold);
    // Only the bytes that scaling changed are sought to and rewritten.
    for (size_t i = 0; i < track.size(); ++i) {
        if (track[i] == before[i]) continue;
        if (fseeko(file, start + int64_t(i), SEEK_SET) != 0) break;
        std::fputc(track[i], file);
    }
    std::fflush(file);
}

RunOutcome MidiFileWriter::place() {
    // Without a created file, the result is the same empty outcome as a successful placement.
    if (!created_ || !file_) {
        file_.reset();
        return {};
    }
    // Cleared before placing, so that a later discard() never unlinks a name that may by then be
    // the target.
    created_ = false;
    // Renamed while the lock is held; closing afterwards lets the lock go.
    const MidiPlacement placed = PlaceMidiFile(file_.get(), workPath_, target_);
    file_.reset();
    if (placed == MidiPlacement::Refused) return outcome::kMidiFileNotCreated;
    if (placed == MidiPlacement::Failed) return outcome::kMidiFileNotCompleted;
    return {};
}

void MidiFileWriter::discard() {
    if (created_) RemoveMidiWorkFile(file_.get(), workPath_);
    created_ = false;
    file_.reset();
}

// Walks the track as an event stream, honouring running status: status bytes below 0xF0 become the
// running status, and a data byte in status position reuses it. Meta and SysEx events are skipped
// by their lengths, and End of Track stops the walk. For note-on and note-off events with a key in
// keyMin..topKey and a velocity at least threshold, the velocity becomes round(velocity * factor),
// capped at 127: 50 at 1.5 becomes 75, and 100 becomes 127. A truncated event, or a data byte
// before any status, also stops the walk.
void ScaleTrackVelocities(std::span<unsigned char> track, double factor, int keyMin, int topKey,
                          int threshold) {
    size_t at = 0;
    int running = 0;
    auto readVarLen = [&]() -> uint32_t {
        uint32_t value = 0;
        // Reads at most four bytes and stops at the end of the track.
        for (int i = 0; i < 4 && at < track.size(); ++i) {
            unsigned char b = track[at++];
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) break;
        }
        return value;
    };
    while (at < track.size()) {
        readVarLen();
        if (at >= track.size()) break;
        int status = track[at];
        if (status & 0x80) {
            ++at;
            if (status < 0xF0) running = status;
        } else {
            status = running;
        }
        if (status == 0xFF) {
            if (at >= track.size()) break;
            int type = track[at++];
            uint32_t length = readVarLen();
            if (type == kEndOfTrackMeta) break;
            at += length;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            at += readVarLen();
            continue;
        }
        const int kind = status & 0xF0;
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (kind < 0x80 || at + dataBytes > track.size()) break;
        if ((kind == 0x90 || kind == 0x80)) {
            int key = track[at];
            int velocity = track[at + 1];
            if (key >= keyMin && key <= topKey && velocity >= threshold) {
                double scaled = std::trunc(velocity * factor + 0.5);
                track[at + 1] = static_cast<unsigned char>(std::min(127.0, scaled));
            }
        }
        at += dataBytes;
    }
}

}  // namespace velt::engine
