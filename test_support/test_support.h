// Helpers shared by the tests: temporary folders, running programs, reading files (the first of
// them from support/, the library shared with the tools that make data files).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace velt::test {

using velt::tools::CommandResult;
using velt::tools::readFile;
using velt::tools::runCommand;
using velt::tools::shellQuote;
using velt::tools::TempDir;
using velt::tools::writeFile;

std::vector<unsigned char> readBytes(const std::filesystem::path& file);
// The names of the files in `folder` that start with `stem` (all of them for an empty one), in
// order: an output file and the working files written beside it.
std::vector<std::string> filesOf(const std::filesystem::path& folder, const std::string& stem = "");

// Folders the build hands to every test through the environment.
std::filesystem::path binDir();       // the built programs and the data files
std::filesystem::path libDir();       // the built shared libraries
std::filesystem::path sourceDir();    // the repository
std::filesystem::path testdataDir();  // the test data in the repository (mp3tool/tests/data)

// Makes `folder` (and its parents) open to its owner only, as a runtime folder must be; gives its
// path as text.
std::string makePrivateFolder(const std::filesystem::path& folder);

// Splits text into lines (a trailing line end gives no empty last line).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace velt::test
