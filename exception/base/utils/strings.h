#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers of the exception library. Strings hold 8-bit (Windows-1252) text; case
// changes touch only the ASCII letters, as the library's reports always did.
namespace zivovaduv {

// Each run of characters below 32 becomes one blank.
std::string SqueezeControlChars(std::string_view text);

// Pads with Fill up to Width characters; longer text is returned whole.
std::string PadRight(std::string_view text, std::size_t width, char fill = ' ');

// The word with "s" appended when Count is 2 or more.
std::string PluralSuffix(std::string_view word, std::int64_t count);

// A time span in days (date-time arithmetic) as "1 day, 2 hours, 3 minutes, 4 seconds";
// days, hours and minutes appear only when above 0, seconds always.
std::string TimeSpanToText(double days);

// Splits at every character of Separators; empty pieces are kept.
std::vector<std::string> SplitString(std::string_view text, std::string_view separators);

std::string FastReplaceAll(std::string_view text, std::string_view find,
                           std::string_view replacement);

std::string HTMLEncode(std::string_view text);

// Replaces each %NAME% with the value of the environment variable NAME; references to
// unknown names are kept as written.
std::string ExpandEnvironmentVars(std::string_view text);

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
std::string Trim(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// Upper-case hexadecimal, at least Digits wide.
std::string IntToHex(std::uint64_t value, int digits);

}  // namespace zivovaduv
