/*
 * Implements the shared test helpers: reading a file as bytes, listing a folder's files by name
 * prefix, finding the build's folders through environment variables, making an owner-only folder,
 * and splitting text into lines. Each folder getter throws with the reason when its variable is
 * unset, so a test run outside the prepared environment stops there.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace velt::test {

namespace fs = std::filesystem;

std::vector<unsigned char> readBytes(const fs::path& file) {
    std::string content = readFile(file);
    return {content.begin(), content.end()};
}

std::vector<std::string> filesOf(const fs::path& folder, const std::string& stem) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 matches only a prefix; an empty stem matches every name.
        if (name.rfind(stem, 0) == 0) names.push_back(name);
    }
    // Sorted because directory_iterator gives no order.
    std::sort(names.begin(), names.end());
    return names;
}

static fs::path folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        throw std::runtime_error(std::string(name) +
                                 " is not set; run the tests through ctest, or source "
                                 "build/tests/environment.sh first");
    return value;
}

fs::path binDir() {
    return folderFromEnvironment("VELTRANE_BIN_DIR");
}
fs::path libDir() {
    return folderFromEnvironment("VELTRANE_LIB_DIR");
}
fs::path sourceDir() {
    return folderFromEnvironment("VELTRANE_SOURCE_DIR");
}
fs::path testdataDir() {
    return folderFromEnvironment("VELTRANE_TESTDATA_DIR");
}

std::string makePrivateFolder(const fs::path& folder) {
    fs::create_directories(folder);
    // replace drops every other bit, leaving mode 700 on `folder` itself.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    return folder.string();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace velt::test
