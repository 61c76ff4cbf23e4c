#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Reading what a program under test left in its files.
namespace velkoran::test {

// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// The inaccessible mappings of exactly 16 MB of this process: the library's emergency reserve.
inline int EmergencyMappings() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        unsigned long start = 0;
        unsigned long end = 0;
        char permissions[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, permissions) == 3 &&
            end - start == 16ul * 1024 * 1024 && std::string(permissions) == "---p") {
            ++count;
        }
    }
    return count;
}

// The number of the first line of a source file of the system that holds Text; 0 when none
// does. File is relative to the source folder.
inline std::uint32_t SourceLineOf(const std::string& file, const std::string& text) {
    std::ifstream source(std::string(VELKORAN_SOURCE_DIR) + "/" + file);
    std::uint32_t number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (line.find(text) != std::string::npos) {
            return number;
        }
    }
    return 0;
}

}  // namespace velkoran::test
