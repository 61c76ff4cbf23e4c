/*
 * Gives a test a fresh folder under the system temp directory, made by mkdtemp, and removes it
 * with everything in it when the object is destroyed. File and Write make paths inside it and
 * write bytes or text there.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace zivovaduv::fixtures {

// A private folder for a test's files, removed with everything in it at the end.
class TTempFolder {
  public:
    TTempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zd_debuginfo_XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, which is why the pattern is a writable
        // string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TTempFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string File(std::string_view name) const { return (path_ / name).string(); }

    std::string Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // The stream is a temporary, so the file is closed before its path is returned.
        return File(name);
    }

    std::string Write(std::string_view name, std::string_view text) const {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace zivovaduv::fixtures
