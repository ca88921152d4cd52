/*
 * Derives a project's tap file name and reads a tap file whole, keeping its whole 16-bit words as
 * bytes and summing their intervals into seconds.
 */
#include "desk/core/project/tap_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velt::desk {

std::string TapFileFor(const std::string& projectPath) {
    const std::string ext = ".vpr";
    if (projectPath.size() >= ext.size() &&
        projectPath.compare(projectPath.size() - ext.size(), ext.size(), ext) == 0)
        return projectPath.substr(0, projectPath.size() - ext.size()) + ".tt";
    return projectPath + ".tt";
}

TapRead ReadTapFile(const std::string& path) {
    TapRead read;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return read;
    std::ifstream in(path, std::ios::binary);
    if (!in) return read;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Set only once the file is open, so every early return gives found = false with empty taps.
    read.found = true;
    size_t words = bytes.size() / 2;
    read.taps = bytes.substr(0, words * 2);
    double ms = 0;
    for (size_t i = 0; i < words; ++i) {
        // Low byte first: the bytes E8 03 give 1000 ms.
        unsigned word = static_cast<unsigned char>(bytes[2 * i]) |
                        (static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
        if (word == 0xFFFF) break;  // the engine reads nothing after this marker
        ms += word;
    }
    read.seconds = ms / 1000.0;
    return read;
}

}  // namespace velt::desk
