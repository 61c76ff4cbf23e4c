/*
 * Names, recognises, moves and prunes the zips of unsent reports. A name starts with a fixed-width
 * local time stamp down to the millisecond, so sorting names as strings sorts them by age.
 * KeepUnsentZip builds a free name with KeptZipName and moves the file there. PruneKeptZips keeps
 * only the newest names that IsKeptZipName accepts.
 */
#include "exception/report/send/kept_zips.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <system_error>
#include <vector>

#include "exception/base/utils/paths.h"

namespace zivovaduv {

namespace fs = std::filesystem;

std::string KeptZipName(std::string_view displayName, std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // The milliseconds within the current second fill the last stamp field; 0.007 s past the
    // second gives "-007_".
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            when.time_since_epoch() % std::chrono::seconds(1))
                            .count();
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d_", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return stamp + std::string(displayName);
}

bool IsKeptZipName(std::string_view fileName) {
    // Only names whose display part starts with "BugReport" and that end in ".zip", in any letter
    // case, match.
    static const std::regex pattern(R"(^[0-9]{8}-[0-9]{6}-[0-9]{3}_BugReport.*\.[zZ][iI][pP]$)");
    return std::regex_match(fileName.begin(), fileName.end(), pattern);
}

bool MoveFileAcross(const std::string& source, const std::string& target) {
    std::error_code error;
    fs::rename(source, target, error);
    if (!error) {
        return true;
    }
    // Only a move across file systems is retried as a copy; any other rename error fails at once.
    if (error != std::errc::cross_device_link) {
        return false;
    }
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error)) {
        // A partly written target is removed so that no broken zip is kept. A failure to delete
        // the source afterwards still counts as a successful move.
        fs::remove(target, error);
        return false;
    }
    fs::remove(source, error);
    return true;
}

std::string KeepUnsentZip(const std::string& source, const std::string& folder,
                          std::string_view displayName) {
    if (!FileExists(source) || !ForceDirectories(folder)) {
        return {};
    }
    const std::string base = IncludeTrailingPathDelimiter(folder);
    auto when = std::chrono::system_clock::now();
    std::string target = base + KeptZipName(displayName, when);
    // Another send of the same millisecond (another process) must not lose its zip.
    while (FileExists(target)) {
        // Each step moves the stamp on by one millisecond until a name is free.
        when += std::chrono::milliseconds(1);
        target = base + KeptZipName(displayName, when);
    }
    return MoveFileAcross(source, target) ? target : std::string();
}

void PruneKeptZips(const std::string& folder) {
    std::error_code error;
    std::vector<std::string> kept;
    // If the folder cannot be opened, the iterator is empty and nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && IsKeptZipName(name)) {
            kept.push_back(name);
        }
    }
    if (kept.size() <= kKeptZipLimit) {
        return;
    }
    std::sort(kept.begin(), kept.end());
    // The names are sorted oldest first and all but the last kKeptZipLimit are removed; with 13
    // kept zips, the first 3 go.
    for (std::size_t i = 0; i + kKeptZipLimit < kept.size(); ++i) {
        fs::remove(fs::path(folder) / kept[i], error);
    }
}

}  // namespace zivovaduv
