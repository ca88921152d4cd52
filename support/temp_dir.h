// A temporary folder that lives as long as its owner.
#pragma once

#include <filesystem>
#include <string>

namespace velt::tools {

// A fresh folder that is removed with everything in it when this object goes away.
class TempDir {
  public:
    TempDir();
    // A fresh folder in `parent` rather than in the temporary folder.
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace velt::tools
