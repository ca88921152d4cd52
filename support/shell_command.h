// Running a shell command line and collecting what it writes.
#pragma once

#include <string>

namespace velt::tools {

struct CommandResult {
    int exitCode = -1;   // the command's exit status, or -1 when it did not exit normally
    std::string output;  // what it wrote to standard output
};

// Runs a shell command line and collects its standard output.
CommandResult runCommand(const std::string& commandLine);

// Quotes a text for a POSIX shell command line.
std::string shellQuote(const std::string& text);

}  // namespace velt::tools
