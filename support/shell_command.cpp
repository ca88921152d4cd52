/*
 * Runs a command line through popen and reads its standard output to the end. shellQuote wraps a
 * text in single quotes so it can be placed in such a line as one word.
 */
#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace velt::tools {

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    // When popen fails, the result keeps exit code -1 and empty output.
    if (pipe == nullptr) return result;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A quote closes the quoting, adds an escaped quote and reopens, so "it's" becomes
        // 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace velt::tools
