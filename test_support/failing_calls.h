// Runs a program with one of its calls failing, through the test library that is preloaded for
// it (libvelt_failing_calls.so, platform/tests/failing_calls/): as a failing disk or a network
// file system reports a lost write.
#pragma once

#include <filesystem>
#include <string>

namespace velt::test {

// The environment, as the start of a shell command line, under which call fails for the files
// in folder: "fsync" or "close" of a file there, "folder-fsync" of the folder itself, or "acl"
// (setting a file's access list there).
std::string failingCallsPrefix(const std::string& call, const std::filesystem::path& folder);

}  // namespace velt::test
