/*
 * Maps system file paths onto a settable root and reads them. The root is one string shared by
 * every caller and guarded by rootLock. SetSystemSourceRoot replaces it, and SystemSourcePath,
 * which both ReadSystemSource and SystemSourceExists use, puts it in front of each path.
 * FindKeyValue then picks values out of the text that was read.
 */
#include "exception/report/sysinfo/system_sources.h"

#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

std::mutex rootLock;
// Made on first use: the library may run before this file's static objects are
// constructed (an exception in a static initialiser of the program).
std::string& sourceRoot() {
    // The string is allocated and never deleted, so it also stays usable during static
    // destruction.
    static auto* value = new std::string;
    return *value;
}

}  // namespace

void SetSystemSourceRoot(std::string root) {
    std::lock_guard<std::mutex> guard(rootLock);
    sourceRoot() = std::move(root);
}

std::string SystemSourcePath(std::string_view path) {
    std::lock_guard<std::mutex> guard(rootLock);
    // Plain concatenation: root "/tmp/t" and path "/proc/self/status" give
    // "/tmp/t/proc/self/status"; with the empty root the path is unchanged.
    return sourceRoot() + std::string(path);
}

std::optional<std::string> ReadSystemSource(std::string_view path) {
    // Binary mode keeps the bytes as they are. A file that exists but is empty yields an empty
    // string, not none, since only a failed open or a bad stream counts as unreadable.
    std::ifstream file(SystemSourcePath(path), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return text.str();
}

bool SystemSourceExists(std::string_view path) {
    struct stat info {};
    return stat(SystemSourcePath(path).c_str(), &info) == 0;
}

std::optional<std::string> FindKeyValue(std::string_view text, std::string_view key,
                                        char separator) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        const std::size_t split = line.find(separator);
        // Lines are split on '\n' only. The key is compared after trimming, and only the first
        // separator splits, so with '=' the line 'A = "x=y"' gives x=y for key A.
        if (split != std::string_view::npos && Trim(line.substr(0, split)) == key) {
            std::string value = Trim(line.substr(split + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace zivovaduv
