#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder standing in for the user's data home for the life of one test.
class ScratchHome {
  public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zdtest-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        saved_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    ~ScratchHome() {
        setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }
    const std::string& Folder() const { return folder_; }
    std::string DataFolder() const { return folder_ + "/ZivovaDuv/"; }

  private:
    std::string folder_;
    std::string saved_;
};
