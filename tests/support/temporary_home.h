#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velkoran::testing {

// A folder of the process's own in /tmp that an environment variable (XDG_DATA_HOME,
// XDG_CONFIG_HOME) names while the object lives; the folder goes with it.
class TemporaryHome {
  public:
    explicit TemporaryHome(const char* variable) {
        std::string base = "/tmp/velkoran-home.XXXXXX";
        if (mkdtemp(base.data()) == nullptr || setenv(variable, base.c_str(), 1) != 0) {
            std::abort();
        }
        path_ = base;
    }
    ~TemporaryHome() { std::filesystem::remove_all(path_); }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace velkoran::testing
