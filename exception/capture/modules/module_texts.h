#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text forms the report gives sizes, versions, priorities, folders and numbers that may be
// unknown.
namespace zivovaduv {

// Windows priority classes, the values the report's processes table shows.
inline constexpr std::uint32_t kIdlePriorityClass = 64;
inline constexpr std::uint32_t kBelowNormalPriorityClass = 16384;
inline constexpr std::uint32_t kNormalPriorityClass = 32;
inline constexpr std::uint32_t kAboveNormalPriorityClass = 32768;
inline constexpr std::uint32_t kHighPriorityClass = 128;
inline constexpr std::uint32_t kRealtimePriorityClass = 256;

// Bytes / 1024 rounded to the nearest whole number (halves to the even one) and " Kb";
// empty for 0.
std::string SizeToKbText(std::uint64_t bytes);

// The text up to and including its second ".", then "x"; unchanged with fewer dots.
std::string VersionToMask(std::string_view version);

std::string PriorityClassToText(std::uint32_t priorityClass);

// The priority class of a process by its scheduling policy and nice value: a real-time
// policy is "Real-Time"; otherwise nice -20..-10 "High", -9..-1 "Above-Normal", 0 "Normal",
// 1..9 "Below-Normal" and 10..19 (what "nice" gives by default) "Low".
std::uint32_t PriorityClassFromNice(int policy, int nice);

// The folder of a file name without its trailing "/"; the root keeps it.
std::string ExtractFolder(std::string_view fileName);

// Decimal text, "??" for 0.
std::string IntToStrOrUnknown(std::int64_t value);

// The ELF section that stands for a Windows module's version resource: the lines
// "FileVersion=" and "FileDescription=" with their values. The build stores it in the
// program from the project's version.
inline constexpr const char* kVersionResourceSection = "ZDVERSION";

// Description and version of a module file: from its version resource (a version of
// "0.0.0.0" counts as none) or, for a shared object without one, from its name
// ("libQt6Core.so.6.4.2" gives "6.4.2", through symbolic links to the real file).
void GetFileVersionInfoText(const std::string& fileName, std::string& description,
                            std::string& version);

// Version of the program's own file.
std::string GetApplicationVersion();

}  // namespace zivovaduv
