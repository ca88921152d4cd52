// A scratch folder for a check that runs as the unprivileged user: "nobody" when the tests run as
// root (whom file permissions do not stop), the tests' own user otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace velt::test {

// A fresh folder the unprivileged user may pass through (mode 0711), removed with everything in
// it when this object goes away. It lies in the temporary folder when that user may pass every
// folder down to it, else in /tmp or /var/tmp: a private TMPDIR (0700) lets no other user in.
// Where no such place is found, made() is false and whyNot() says why: such a check skips.
class ReachableScratchDir {
  public:
    ReachableScratchDir();

    bool made() const { return dir_ != nullptr; }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& path() const { return dir_->path(); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

  private:
    std::unique_ptr<tools::TempDir> dir_;
    std::string whyNot_;
};

}  // namespace velt::test
