// A file's whole contents, read or written at once.
#pragma once

#include <filesystem>
#include <string>

namespace velt::tools {

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

}  // namespace velt::tools
