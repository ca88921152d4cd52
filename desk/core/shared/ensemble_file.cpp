/*
 * Reads an ensemble file's sixteen rows and its drum kit into an EnsembleFile with defaults and
 * ranges, and writes them back into the file's own INI text. The layout checks let a caller spot
 * an older file, in which the percussion row is not on channel 10, and move it onto today's
 * channels before use. ReadIniString fetches the kit strings from the path, while the row keys
 * come from one load of the file.
 */
#include "desk/core/shared/ensemble_file.h"

#include <algorithm>
#include <cerrno>

#include "desk/core/shared/drum_list.h"
#include "desk/core/shared/ini_scan.h"
#include "platform/profile/profile.h"

namespace velt::desk {

namespace profile = velt::platform::profile;

namespace {

const std::string kDefaultKitName = "Basic Kit";

// One line of the file per row key; the integer reader follows the classic profile rules.
int readRowKey(const profile::IniText& ini, const char* section, const std::string& key,
               int defaultValue) {
    // Only an absent key gives the default; a present key, even an empty one, goes through
    // parseLeadingInt.
    const auto text = ini.value(section, key);
    return text ? profile::parseLeadingInt(*text) : defaultValue;
}

}  // namespace

EnsembleFile ReadEnsembleFile(const std::string& path) {
    profile::IniText ini;
    ini.load(path);
    EnsembleFile ensemble;
    for (int i = 0; i < kEnsembleRows; ++i) {
        const std::string n = std::to_string(i);
        EnsembleRow& row = ensemble.rows[i];
        // Any nonzero value reads as 1.
        row.active = readRowKey(ini, "other", "Active" + n, 0) != 0 ? 1 : 0;
        // A missing channel defaults to the row's number plus one: row 3 reads channel 4.
        row.channel = std::clamp(readRowKey(ini, "midi", "Channel" + n, i + 1), 0, 16);
        row.track = readRowKey(ini, "midi", "Track" + n, 0) != 0 ? 1 : 0;
        row.poly = std::clamp(readRowKey(ini, "pitch", "Poly" + n, 10), kPolyMin, kPolyMax);
        row.patch = std::clamp(readRowKey(ini, "midi", "Patch" + n, 0), 0, 127);
        row.keyMin = std::clamp(readRowKey(ini, "pitch", "KeyMin" + n, 21), 0, 127);
        row.keyMax = std::clamp(readRowKey(ini, "pitch", "KeyMax" + n, 108), 0, 127);
    }
    // The kit strings are read from the file at the path by ReadIniString, not from the text
    // loaded above.
    ensemble.drumKit = ReadIniString("midi", "DrumKit", kDefaultDrumList, path);
    ensemble.kitName = ReadIniString("midi", "KitName", kDefaultKitName, path);
    return ensemble;
}

bool IsOlderEnsembleLayout(const EnsembleFile& ensemble) {
    // Only the percussion row's channel is compared; the other rows play no part.
    return ensemble.rows[kPercussionRow].channel != kPercussionChannel;
}

void RemapOlderEnsembleLayout(EnsembleFile& ensemble) {
    // Row 9 moves to channel 11 and row 14 to 16. The rows' other values are left as they are.
    for (int i = 9; i <= 14; ++i) ensemble.rows[i].channel = i + 2;
    ensemble.rows[kPercussionRow].channel = kPercussionChannel;
    ensemble.rows[kPercussionRow].poly = 3;
}

bool WriteEnsembleFile(const std::string& path, const EnsembleFile& ensemble, int& error) {
    // The row values are numbers and cannot hold a line break, so only the two strings are
    // checked. They are checked before anything is written.
    if (ensemble.kitName.find_first_of("\r\n") != std::string::npos ||
        ensemble.drumKit.find_first_of("\r\n") != std::string::npos) {
        error = EINVAL;
        return false;
    }
    // The keys go into the file's own text (other keys and sections stay) and the whole file is
    // replaced at once, so a failed save leaves the old file as it was.
    return profile::updateFile(
        path,
        [&](profile::IniText& ini) {
            for (int i = 0; i < kEnsembleRows; ++i) {
                const std::string n = std::to_string(i);
                const EnsembleRow& row = ensemble.rows[i];
                ini.setValue("midi", "Channel" + n, std::to_string(row.channel));
                ini.setValue("pitch", "Poly" + n, std::to_string(row.poly));
                ini.setValue("midi", "Track" + n, std::to_string(row.track));
                ini.setValue("midi", "Patch" + n, std::to_string(row.patch));
                ini.setValue("other", "Active" + n, std::to_string(row.active));
                ini.setValue("pitch", "KeyMin" + n, std::to_string(row.keyMin));
                ini.setValue("pitch", "KeyMax" + n, std::to_string(row.keyMax));
            }
            ini.setValue("midi", "DrumKit", ensemble.drumKit);
            ini.setValue("midi", "KitName", ensemble.kitName);
        },
        error);
}

}  // namespace velt::desk
