/*
 * Makes a uniquely named folder with mkdtemp and removes it, with everything in it, on
 * destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace velt::tools {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path()) {}

TempDir::TempDir(const fs::path& parent) {
    std::string pattern = (parent / "velt-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner permissions are added back first so a folder a test locked can still be emptied.
    // Errors are ignored so the destructor cannot throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace velt::tools
