/*
 * Finds a place where the unprivileged user can reach a fresh folder. It tries the temporary
 * folder, /tmp and /var/tmp in order, and keeps the first where a TempDir can be made; when
 * running as root, every folder on the way must also be passable by others. Each place that is
 * turned down is recorded in whyNot_.
 */
#include "reachable_scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace velt::test {

namespace fs = std::filesystem;

namespace {

// Whether a user who owns none of them may pass every folder from the root down to `folder`.
bool othersMayPass(const fs::path& folder) {
    std::error_code error;
    fs::path at = fs::canonical(folder, error);
    if (error) return false;
    for (;; at = at.parent_path()) {
        struct stat info {};
        // Only the others' search bit is checked, since "nobody" owns none of these folders. A
        // failed stat counts as not passable.
        if (stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
        // The root folder is its own parent, which ends the walk.
        if (at == at.parent_path()) return true;
    }
}

}  // namespace

ReachableScratchDir::ReachableScratchDir() {
    const fs::path temporary = fs::temp_directory_path();
    // The tests' own user passes its own temporary folder.
    const bool asRoot = geteuid() == 0;
    std::string tried;
    for (const fs::path& place : {temporary, fs::path("/tmp"), fs::path("/var/tmp")}) {
        // When not running as root, the check runs as the tests' own user, so the others' bits do
        // not matter.
        if (asRoot && !othersMayPass(place)) {
            tried += (tried.empty() ? "" : ", ") + place.string() + " (others may not pass)";
            continue;
        }
        try {
            dir_ = std::make_unique<tools::TempDir>(place);
        } catch (const std::runtime_error&) {
            tried +=
                (tried.empty() ? "" : ", ") + place.string() + " (no folder can be made there)";
            continue;
        }
        // The mode is replaced with 0711, so others may pass through but not list the folder.
        fs::permissions(dir_->path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::replace);
        return;
    }
    whyNot_ = "no folder the user \"nobody\" may reach for the check: " + tried;
}

}  // namespace velt::test
