/*
 * Reads or writes a whole file in binary mode, so bytes pass unchanged. Neither function reports
 * failure, and a file that cannot be opened reads as an empty string.
 */
#include "support/file_contents.h"

#include <fstream>
#include <sstream>

namespace velt::tools {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace velt::tools
