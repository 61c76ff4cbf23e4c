#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The library's texts are Windows-1252, one byte a character, with CR LF line breaks: the
// report, the log file, the INI files and what it hands its dialogs and its mail. Text from
// the system and from Qt, which is UTF-8 with LF line breaks, is converted once, where it
// enters; it leaves as UTF-8 only where a widget or another program takes it so.
namespace zivovaduv {

// The character of a byte of the code page; the five bytes the code page leaves undefined
// stand for the control characters of the same value, so every byte survives a round trip.
char32_t Cp1252Character(std::uint8_t byte);

std::string Cp1252ToUtf8(std::string_view text);

// Length of the valid UTF-8 sequence at Text[At], with its character; 0 when none starts
// there.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& character);

// UTF-8 as library text: each character the code page holds becomes its byte, any other
// "?". A byte that starts no valid UTF-8 sequence is kept as it is: such text was written in
// the code page already (a file name from a Windows share, a message of the library's own).
std::string Utf8ToCp1252(std::string_view text);

// Every CR that no LF follows and every LF that no CR precedes becomes CR LF.
std::string NormalizeLineBreaks(std::string_view text);

// A text the report takes from the system or from Qt: as library text with CR LF breaks.
std::string SystemText(std::string_view text);

}  // namespace zivovaduv
