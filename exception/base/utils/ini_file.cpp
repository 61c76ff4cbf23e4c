/*
 * Reads and writes INI-style settings files by loading each file as a vector of lines. ReadLines
 * strips CR and a leading UTF-8 mark. Find then locates a section and a key with case-insensitive
 * matching, and the readers and the writer work on the line index it returns. IniPath places a
 * bare file name in the library's data folder. The writer replaces the key's line, inserts a line
 * after the section's last non-blank line, or appends a new section, and then writes the whole
 * file to a temporary that it renames over the target.
 */
#include "exception/base/utils/ini_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

// What a common editor puts before the text when it saves "UTF-8".
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Problem: why a file that is there could not be read; a missing file reads as empty.
std::vector<std::string> ReadLines(const std::string& fileName, std::string* problem = nullptr) {
    std::vector<std::string> lines;
    std::ifstream in(fileName, std::ios::binary);
    // errno is looked at only when opening failed. A missing file is no problem: getline then
    // fails at once on the unopened stream and no lines come back.
    if (!in && errno != ENOENT && problem != nullptr) {
        *problem = std::strerror(errno);
    }
    for (std::string line; std::getline(in, line);) {
        // getline splits on LF only, and files this code writes end lines with CR LF, so the CR
        // left at the end is dropped here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The mark is removed from the first line only, so a section header on line one still
        // parses.
        if (lines.empty() && line.starts_with(kUtf8Mark)) {
            line.erase(0, kUtf8Mark.size());
        }
        lines.push_back(line);
    }
    return lines;
}

// Gives the trimmed text between the brackets, e.g. "  [ Mail ]" gives "Mail" and "[]" gives an
// empty name. A line that does not start and end with brackets after trimming gives nullopt.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') {
        return std::nullopt;
    }
    return Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
}

// Only the first '=' splits the line, so "a=b=c" has key "a", and "=x" has an empty key. A comment
// line holding '=' also yields a key, one that begins with its comment sign.
std::optional<std::string> KeyName(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    return Trim(std::string_view(line).substr(0, equals));
}

// Where Key stands in Section: the key's line, and the line after the section's last
// entry (where a new key goes). Npos values when absent.
struct Place {
    std::size_t section = std::string::npos;
    std::size_t key = std::string::npos;
    std::size_t end = std::string::npos;
};

// Stops at the first header after the matching section, so only the first matching section is
// searched. end moves past every non-blank line, comments included, so trailing blank lines fall
// outside it. With duplicate keys the later line wins. Example: "[A]", "x=1", "", "[B]" with
// section A and key x gives section 0, key 1, end 2.
Place Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (place.section != std::string::npos) {
                break;
            }
            if (SameText(*name, section)) {
                place.section = i;
                place.end = i + 1;
            }
            continue;
        }
        if (place.section == std::string::npos) {
            continue;
        }
        if (!Trim(lines[i]).empty()) {
            place.end = i + 1;
        }
        if (const auto name = KeyName(lines[i]); name && SameText(*name, key)) {
            place.key = i;
        }
    }
    return place;
}

std::string IniPath(std::string_view fileName) {
    // A name with any folder part is used as given. For a bare name the data folder text is joined
    // on directly, with no separator added.
    if (!ExtractFilePath(fileName).empty()) {
        return std::string(fileName);
    }
    return ZivovaDuvDataFolder() + std::string(fileName);
}

// Called only for lines that hold '='. Quotes are removed only when the same sign opens and closes
// the trimmed value: 'a b' gives a b, while a value that opens with " and closes with ' stays as
// it is.
std::string ValueOf(const std::string& line) {
    std::string value = Trim(std::string_view(line).substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<std::string> FindIniValue(const std::string& path, std::string_view section,
                                        std::string_view key) {
    // Each lookup reads the file again; nothing is cached between calls.
    const std::vector<std::string> lines = ReadLines(path);
    const Place place = Find(lines, section, key);
    if (place.key == std::string::npos) {
        return std::nullopt;
    }
    return ValueOf(lines[place.key]);
}

}  // namespace

// A mixed run such as "a\r\n\nb" becomes "a b", and a trailing break becomes a trailing blank.
std::string OneLine(std::string_view value) {
    std::string line;
    line.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] != '\r' && value[i] != '\n') {
            line += value[i++];
            continue;
        }
        line += ' ';
        while (i < value.size() && (value[i] == '\r' || value[i] == '\n')) {
            ++i;
        }
    }
    return line;
}

std::string ReadZivovaDuvIniString(std::string_view fileName, std::string_view section,
                                   std::string_view key, std::string_view defaultValue) {
    // The default comes back only when the key is not found. A key present with an empty value
    // returns an empty string.
    return FindIniValue(IniPath(fileName), section, key).value_or(std::string(defaultValue));
}

TIniSection ReadZivovaDuvIniSection(std::string_view fileName, std::string_view section) {
    TIniSection found;
    const std::vector<std::string> lines = ReadLines(IniPath(fileName), &found.Unreadable);
    bool inSection = false;
    bool beforeAny = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (inSection) {
                break;
            }
            // A header ends the scan only once the section has been entered. Before that, each
            // header only sets whether the lines below it belong to the section.
            inSection = SameText(*name, section);
            beforeAny = false;
            continue;
        }
        const std::string trimmed = Trim(lines[i]);
        // Blank and comment lines are skipped even before any header, so only real content can set
        // Unreadable.
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') {
            continue;
        }
        // A header this reader does not know as one (another encoding, a lost bracket)
        // leaves the lines under it outside every section: say so rather than drop them.
        if (beforeAny && found.Unreadable.empty()) {
            found.Unreadable = "line " + std::to_string(i + 1) + " stands before any section";
        }
        if (!inSection) {
            continue;
        }
        if (const auto key = KeyName(lines[i])) {
            found.Lines.push_back({i + 1, *key, ValueOf(lines[i])});
        } else {
            // A line without '=' inside the section keeps its whole trimmed text as key and has no
            // value.
            found.Lines.push_back({i + 1, trimmed, std::nullopt});
        }
    }
    return found;
}

bool WriteZivovaDuvIniString(std::string_view fileName, std::string_view section,
                             std::string_view key, std::string_view value) {
    const std::string path = IniPath(fileName);
    // The folder must exist before the temporary file can be created beside the target.
    if (!ForceDirectories(ExtractFilePath(path))) {
        return false;
    }
    std::vector<std::string> lines = ReadLines(path);
    // The key is written in the case given, so replacing a line may change its key's case. OneLine
    // stops a value from adding lines of its own.
    const std::string entry = std::string(key) + '=' + OneLine(value);
    const Place place = Find(lines, section, key);
    if (place.key != std::string::npos) {
        lines[place.key] = entry;
    } else if (place.section != std::string::npos) {
        // Inserted after the section's last non-blank line, ahead of the blank lines that separate
        // it from the next header.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.end), entry);
    } else {
        // A new section is set off by one blank line, unless the file is empty or already ends
        // with a blank line.
        if (!lines.empty() && !Trim(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.push_back('[' + std::string(section) + ']');
        lines.push_back(entry);
    }
    // Another reader never sees a half-written file: write aside, then rename over it.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) {
            out << line << "\r\n";
        }
        // The stream's state carries any earlier failed open or write, so flush reports it too.
        // The temporary is then removed.
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string ReadRegistryString(std::string_view keyPath, std::string_view valueName) {
    const std::string folder = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
    // An empty folder means no config location was found, and the lookup is skipped. The file name
    // is joined on with no separator added.
    if (folder.empty()) {
        return {};
    }
    return FindIniValue(folder + "ZivovaDuv/Registry.ini", keyPath, valueName).value_or("");
}

}  // namespace zivovaduv
