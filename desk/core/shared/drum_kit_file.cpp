/*
 * Reads and writes a drum kit file's drum list and polyphony through the profile functions.
 */
#include "desk/core/shared/drum_kit_file.h"

#include <algorithm>
#include <cerrno>

#include "desk/core/shared/drum_list.h"
#include "desk/core/shared/ensemble_file.h"
#include "desk/core/shared/ini_scan.h"
#include "platform/profile/profile.h"

namespace velt::desk {

namespace profile = velt::platform::profile;

DrumKitFile ReadDrumKitFile(const std::string& path) {
    DrumKitFile kit;
    kit.drumList = ReadIniString("midi", "DrumKit", kDefaultDrumList, path);
    int poly = profile::readInt("pitch", "Poly", 0, path);
    // A Poly of 0, or no Poly key, falls back to Poly0, and then to 4.
    if (poly == 0) poly = profile::readInt("pitch", "Poly0", 4, path);
    // Out-of-range values are held to the bounds: 200 gives 128, and -3 gives 1.
    kit.poly = std::clamp(poly, kPolyMin, kPolyMax);
    return kit;
}

bool WriteDrumKitFile(const std::string& path, const std::string& drumList, int poly, int& error) {
    if (drumList.find_first_of("\r\n") != std::string::npos) {
        error = EINVAL;
        return false;
    }
    // Other keys of an existing file stay; the file is replaced as a whole.
    return profile::updateFile(
        path,
        [&](profile::IniText& ini) {
            ini.setValue("midi", "DrumKit", drumList);
            ini.setValue("pitch", "Poly", std::to_string(poly));
        },
        error);
}

}  // namespace velt::desk
