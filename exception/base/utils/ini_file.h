#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Settings files of the library ("ZivovaDuv.ini" and the like). A bare file name lives in
// the library's data folder. Section and key names are matched in any case; values are
// trimmed and lose one pair of enclosing quotes; lines are written with CR LF.
namespace zivovaduv {

std::string ReadZivovaDuvIniString(std::string_view fileName, std::string_view section,
                                   std::string_view key, std::string_view defaultValue);

// One line of a section: its number in the file (from 1), the key and the value as
// ReadZivovaDuvIniString reads them; a line without "=" has the whole trimmed line as key
// and no value.
struct TIniLine {
    std::size_t Number = 0;
    std::string Key;
    std::optional<std::string> Value;
};

// The lines of a section in file order, blank lines and comments (";" or "#") left out;
// none when the file or the section is absent. Unreadable says why lines that may belong to
// the section could not be read: the file is there but cannot be opened, or text stands
// before the first section header; empty when nothing was lost.
struct TIniSection {
    std::vector<TIniLine> Lines;
    std::string Unreadable;
};

TIniSection ReadZivovaDuvIniSection(std::string_view fileName, std::string_view section);

// Value with each run of line breaks made one blank: a pasted text's line breaks could
// otherwise add keys and sections to a settings file, or lines to a log.
std::string OneLine(std::string_view value);

// False when the file cannot be written.
bool WriteZivovaDuvIniString(std::string_view fileName, std::string_view section,
                             std::string_view key, std::string_view value);

// Registry values of the original system live in "$XDG_CONFIG_HOME/ZivovaDuv/Registry.ini"
// ("~/.config" when the variable is unset): the key path is the section, the value name
// the key. Empty when absent.
std::string ReadRegistryString(std::string_view keyPath, std::string_view valueName);

}  // namespace zivovaduv
