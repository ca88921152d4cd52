#include "status/status_file.h"

#include <unistd.h>

#include <charconv>

#include "kvxvtpd.h"
#include "status/status_replace.h"

namespace velt::engine {

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

namespace {

void appendFixed(std::string& line, double value, int decimals) {
    // Room for any double in fixed notation (up to 309 digits before the point); a value that
    // still does not fit is shown as 0 rather than as a partial text.
    char text[400];
    auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        result = std::to_chars(text, text + sizeof text, 0.0, std::chars_format::fixed, decimals);
    }
    line.append(text, result.ptr);
}

// Replaces the file whole, after removing what killed runs left beside it on the run's first
// write; the file kept open for rewriting in place is the one now at the path.
FileDescriptor replaceWhole(StatusFileState& file, const std::string& line) {
    if (!file.staleRemoved) {
        RemoveStaleStagedFiles(file.path);
        file.staleRemoved = true;
    }
    return ReplaceStatusFile(file.path, line);
}

void appendInt(std::string& line, int value) {
    line += std::to_string(value);
}

}  // namespace

float OutcomeStatusValue(int type, int detail) {
    if (type == 0) return KVX_STATUS_FINISHED;
    return static_cast<float>(-(type + detail / 1000.0));
}

std::string FormatStatusLine(const StatusValues& status) {
    // The bend travels in 1/32 half step; beyond half a half step the note is nearer the next key.
    int key = status.startedKey;
    double bend = key == 0 ? 0 : status.startedBend;
    if (bend > 16) {
        key += 1;
        bend -= 32;
    } else if (bend < -16) {
        key -= 1;
        bend += 32;
    }

    std::string line;
    appendFixed(line, status.value, 3);
    for (int field :
         {status.lowestKey, status.highestKey, status.keySignature, status.majorMinor}) {
        line += ' ';
        appendInt(line, field);
    }
    for (double field : {status.tempo, double(status.resolution), double(status.startTime)}) {
        line += ' ';
        appendFixed(line, field, 6);
    }
    for (int field : {status.chordRes, status.numerator, key}) {
        line += ' ';
        appendInt(line, field);
    }
    line += ' ';
    appendFixed(line, bend + 64.0, 6);
    line += ' ';
    appendFixed(line, status.referencePitch, 6);
    line += ' ';
    line += status.chordText.substr(0, 5);
    return line;
}

void WriteStatusLine(StatusFileState& file, const StatusValues& status) {
    if (file.path.empty()) return;
    std::string line = FormatStatusLine(status);

    if (file.open.get() >= 0) {
        // Blanks after the chord overwrite what a longer earlier line left; readers skip them.
        if (line.size() < file.length) line.append(file.length - line.size(), ' ');
        if (pwrite(file.open.get(), line.data(), line.size(), 0) ==
            static_cast<ssize_t>(line.size())) {
            file.length = line.size();
            return;
        }
        file.open.reset();  // try a whole new file from now on
    }
    FileDescriptor written = replaceWhole(file, line);
    if (written.get() >= 0) {
        file.open = std::move(written);
        file.length = line.size();
    }
}

void WriteFinalStatusLine(StatusFileState& file, const StatusValues& status) {
    file.open.reset();
    if (file.path.empty()) return;
    FileDescriptor written = replaceWhole(file, FormatStatusLine(status));
    file.finalLineLost = written.get() < 0 || close(written.release()) != 0;
}

}  // namespace velt::engine
