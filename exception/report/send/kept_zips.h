#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The zips of reports that could not be sent, kept beside the log file for a later try. Each
// kept name starts with the moment it was kept, so that name order is age order and the
// library's own kept zips can be told from any other zip in that folder:
// "yyyymmdd-hhnnss-zzz_" followed by the zip's display name ("BugReport....zip").
namespace zivovaduv {

// How many kept zips a folder holds at most.
inline constexpr std::size_t kKeptZipLimit = 10;

std::string KeptZipName(std::string_view displayName, std::chrono::system_clock::time_point when);
// True for a name KeptZipName makes.
bool IsKeptZipName(std::string_view fileName);

// Renames Source to Target, or copies and deletes it when they are on different file
// systems. False when Target does not hold the file afterwards; Source then stays.
bool MoveFileAcross(const std::string& source, const std::string& target);

// Moves Source into Folder (created when missing) under a kept name; a later moment is taken
// when that name is in use. Returns the kept file's full name, empty when it failed.
std::string KeepUnsentZip(const std::string& source, const std::string& folder,
                          std::string_view displayName);

// Deletes the oldest kept zips of Folder until kKeptZipLimit remain; other files stay.
void PruneKeptZips(const std::string& folder);

}  // namespace zivovaduv
