/*
 * Reads fixed-size blocks of PCM bytes from a WAVE file and turns them into integer samples on a
 * 16-bit scale. ReadFileBlock fills whatever lies before the data offset or past its end with the
 * format's silence byte. ConvertFrames then decodes each frame, mixes stereo by the pan, writes
 * samples from index 1 on and returns the block's peak. ScaleBlock multiplies a block whose peak
 * passes the threshold by a fixed normaliser or a compressor gain, and NormaliserGain derives a
 * range-wide gain from per-block peaks. Seek and read errors throw StageFailure.
 */
#include "audio/block_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "run_outcomes.h"

namespace velt::engine {

// Every depth lands on the 16-bit scale: 8-bit bytes are unsigned around 128 (0 gives -32768, 255
// gives 32512), and 24- and 32-bit samples keep only their two most significant little-endian
// bytes. Any depth other than 8, 16 or 24 is read as 32.
int DecodeSample(const unsigned char* bytes, int bitsPerSample) {
    switch (bitsPerSample) {
        case 8:
            return (int(bytes[0]) - 128) * 256;
        case 16:
            return int16_t(bytes[0] | (bytes[1] << 8));
        case 24:
            return int16_t(bytes[1] | (bytes[2] << 8));
        default:
            return int16_t(bytes[2] | (bytes[3] << 8));
    }
}

namespace {

// The conversion loop for one sample format, so that the compiler can specialise and vectorise
// it: a block is converted again for every hop, which makes this loop part of the engine's
// inner cost.
template <int Bits>
inline int decode(const unsigned char* bytes) {
    if constexpr (Bits == 8) {
        return (int(bytes[0]) - 128) * 256;
    } else {
        constexpr int high = Bits / 8 - 1;  // the two most significant bytes
        return int16_t(bytes[high - 1] | (bytes[high] << 8));
    }
}

template <int Bits, int Channels>
[[gnu::always_inline]] inline int convertFrames(const unsigned char* bytes, size_t frames, int pan,
                                                int* out) {
    constexpr size_t sampleBytes = Bits / 8;
    constexpr size_t frameBytes = sampleBytes * Channels;
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        const unsigned char* frame = bytes + i * frameBytes;
        int value = decode<Bits>(frame);
        if constexpr (Channels == 2) {
            int right = decode<Bits>(frame + sampleBytes);
            // The right channel is weighted by pan/100 and the left by the rest, truncated toward
            // zero: pan 50 with left 1000 and right 3000 gives 2000, and pan 0 keeps only the
            // left.
            value = (pan * right + (100 - pan) * value) / 100;
        }
        // Index 0 of out is never written here, so n frames need n + 1 entries.
        out[i + 1] = value;
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

template <int Bits>
[[gnu::always_inline]] inline int convertFrames(const unsigned char* bytes, size_t frames,
                                                int channels, int pan, int* out) {
    return channels == 2 ? convertFrames<Bits, 2>(bytes, frames, pan, out)
                         : convertFrames<Bits, 1>(bytes, frames, pan, out);
}

// 16-bit audio, the common case, also compiled for wider instruction sets (the stereo mix
// divides by 100, which vectorises only from SSE4.1 on).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
int convert16(const unsigned char* bytes, size_t frames, int channels, int pan, int* out) {
    return convertFrames<16>(bytes, frames, channels, pan, out);
}

}  // namespace

int ConvertFrames(std::span<const unsigned char> bytes, const SampleFormat& format,
                  std::span<int> out) {
    const size_t sampleBytes = size_t(format.bitsPerSample / 8);
    const size_t frameBytes = sampleBytes * size_t(format.channels);
    // Takes the smaller of the whole frames in the bytes and the room after out's reserved first
    // entry; a trailing partial frame is ignored.
    const size_t frames = std::min(bytes.size() / frameBytes, out.size() - 1);
    const int pan = format.stereoPan;
    const int channels = format.channels;
    switch (format.bitsPerSample) {
        case 8:
            return convertFrames<8>(bytes.data(), frames, channels, pan, out.data());
        case 16:
            return convert16(bytes.data(), frames, channels, pan, out.data());
        case 24:
            return convertFrames<24>(bytes.data(), frames, channels, pan, out.data());
        default:
            return convertFrames<32>(bytes.data(), frames, channels, pan, out.data());
    }
}

double CompressorGain(std::span<int, 15> history, int peak) {
    // Shifts the history so the newest peak sits at 0 and the oldest drops off; weights then halve
    // with age.
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = peak;
    double sum = 0;
    double weight = 1;
    for (int entry : history) {
        sum += entry * weight;
        weight /= 2;
    }
    // With the same peak P in all 15 entries the weighted sum is nearly 2P, so the gain is about
    // 32767 / P, bringing that peak to full scale.
    return 32767.0 / (0.5 * sum);
}

namespace {

void seekOrFail(std::FILE* file, int64_t position) {
    if (fseeko(file, position, SEEK_SET) != 0) throw StageFailure{outcome::kAudioSeekFailed};
}

// The byte of a silent sample in the file's own coding: 8-bit samples are unsigned, with
// silence at 128 (a zero byte there is full negative scale).
unsigned char silenceByte(const SampleFormat& format) {
    return format.bitsPerSample == 8 ? 0x80 : 0;
}

// Reads count bytes at the file's position; a short read past the end of the file leaves
// silence (the data range is already held to the file's end), an I/O error ends the run.
void readOrFail(std::FILE* file, unsigned char* into, size_t count, unsigned char silence) {
    size_t got = std::fread(into, 1, count, file);
    if (got < count) {
        if (std::ferror(file)) throw StageFailure{outcome::kAudioReadFailed};
        std::fill(into + got, into + count, silence);
    }
}

}  // namespace

int ReadFileBlock(std::FILE* file, const BlockLayout& layout, int64_t position,
                  std::vector<unsigned char>& buffer, std::span<int> samples) {
    const int64_t n = layout.blockBytes;
    const int64_t origin = layout.dataOffset;
    const int64_t end = layout.endOfData;
    if (buffer.size() < size_t(n)) buffer.resize(size_t(n));
    unsigned char* bytes = buffer.data();
    // What lies before or past the data is silence.
    const unsigned char silence = silenceByte(layout.format);

    // A block starting in the header: up to n bytes before the offset become silence, then data is
    // read from the offset. Example: offset 44, position 0, n 1024, data to 10000 gives 44 silent
    // bytes, then 980 read.
    if (position < origin) {
        int64_t before = std::min(origin - position, n);
        std::fill(bytes, bytes + before, silence);
        int64_t rest = std::min(n - before, std::max<int64_t>(0, end - origin));
        if (rest > 0) {
            seekOrFail(file, origin);
            readOrFail(file, bytes + before, size_t(rest), silence);
        }
        std::fill(bytes + before + std::max<int64_t>(rest, 0), bytes + n, silence);
    } else if (position + n < end) {
        seekOrFail(file, position);
        readOrFail(file, bytes, size_t(n), silence);
    } else if (position >= end) {
        std::fill(bytes, bytes + n, silence);
    } else {
        int64_t part = end - position;
        seekOrFail(file, position);
        readOrFail(file, bytes, size_t(part), silence);
        std::fill(bytes + part, bytes + n, silence);
    }

    // The span is cut to blockLength + 1 entries to keep the reserved first entry; the peak
    // returned is that of the mixed samples.
    return ConvertFrames(std::span<const unsigned char>(bytes, size_t(n)), layout.format,
                         samples.first(size_t(layout.blockLength) + 1));
}

void ScaleBlock(std::span<int> samples, int peak, const BlockScaling& scaling,
                std::span<int, 15> compressorHistory) {
    // A block at or below the threshold is left unscaled and, with compression on, never enters
    // the compressor history.
    if (peak <= scaling.inputThreshold) return;
    double gain = scaling.normaliser;
    if (scaling.compress) gain = CompressorGain(compressorHistory, peak);
    for (size_t i = 1; i < samples.size(); ++i) samples[i] = int(samples[i] * gain);
}

int FileBlockPeak(std::FILE* file, const BlockLayout& layout, int64_t position,
                  std::vector<unsigned char>& buffer) {
    // A block starting before the data offset reports 0, even when part of it lies in the data.
    if (position < layout.dataOffset) return 0;
    const int64_t n =
        std::max<int64_t>(0, std::min(layout.blockBytes, layout.endOfData - position));
    if (buffer.size() < size_t(layout.blockBytes)) buffer.resize(size_t(layout.blockBytes));
    seekOrFail(file, position);
    readOrFail(file, buffer.data(), size_t(n), silenceByte(layout.format));

    const int bits = layout.format.bitsPerSample;
    const int sampleBytes = bits / 8;
    int peak = 0;
    // Each channel's sample is measured on its own, without the stereo mix, so this peak can
    // exceed ConvertFrames' for the same block.
    for (int64_t at = 0; at + sampleBytes <= n; at += sampleBytes) {
        peak = std::max(peak, std::abs(DecodeSample(buffer.data() + at, bits)));
    }
    return peak;
}

double NormaliserGain(std::FILE* file, const BlockLayout& layout, int64_t start, int64_t end,
                      std::vector<unsigned char>& buffer) {
    const int64_t step = layout.blockBytes;
    int largest = 0;
    // Only whole blocks ending at or before end are measured; step > 0 keeps a zero block size
    // from looping forever.
    for (int64_t p = start; p + step <= end && step > 0; p += step) {
        largest = std::max(largest, FileBlockPeak(file, layout, p, buffer));
    }
    // A largest peak of 16384 gives a gain of about 2; an all-silent range gives 1, leaving
    // samples unchanged.
    return largest > 0 ? 32767.0 / largest : 1;
}

}  // namespace velt::engine
