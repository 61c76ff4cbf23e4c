#pragma once

#include <optional>
#include <string>
#include <string_view>

// The files the system data is read from (/proc, /sys, /etc, /run, /var). Tests move them
// under another root to show every getter staying quiet when a source is missing or odd.
namespace zivovaduv {

// Prefix put before every absolute source path; empty for the real system.
void SetSystemSourceRoot(std::string root);
std::string SystemSourcePath(std::string_view path);

// The whole file; none when it cannot be read.
std::optional<std::string> ReadSystemSource(std::string_view path);
bool SystemSourceExists(std::string_view path);

// The value after the first Separator of the first line of Text whose key (the part before
// it, trimmed) is Key; trimmed, and without one pair of enclosing double quotes.
std::optional<std::string> FindKeyValue(std::string_view text, std::string_view key,
                                        char separator);

}  // namespace zivovaduv
