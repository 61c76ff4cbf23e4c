#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace zivovaduv::testing {

// A private folder for a test's files, removed with everything in it at the end.
class TScratchFolder {
  public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zd_log_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    std::string Write(std::string_view name, std::string_view text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    std::string Read(std::string_view name) const {
        std::ostringstream text;
        text << std::ifstream(File(name), std::ios::binary).rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path path_;
};

// The smallest text the log takes for a report: an exception section and a call-stack
// table.
inline std::string MiniReport(std::string_view id, std::string_view message = "Boom.") {
    return "ZivovaDuv 6.0.6\r\n\r\nException:\r\n------------------\r\n  2.6 Message: " +
           std::string(message) + "\r\n  2.7 ID     : " + std::string(id) +
           "\r\n  2.8 Count  : 1\r\n  2.9 Status : New\r\n\r\nCall Stack Information:\r\n"
           "---------\r\n|Address|\r\n---------\r\n|00000001|\r\n---------";
}

}  // namespace zivovaduv::testing
