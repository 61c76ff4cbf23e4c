/*
 * Rebuilds the structure of stored report texts as XML elements. AddLogElement splits one report
 * into CR LF lines, reads the version from the last word of the first line, and finds sections,
 * each a caption ending in ':' over a line of dashes. Sections before the first table section
 * become Groups under General. The sections after it are read by position as call stack, modules,
 * processes, assembler and CPU, with positions set by the version. A section that is not there
 * yields an empty element. LogToXML does this for each item of a log, and SaveAsXML writes the
 * result to a file.
 */
#include "exception/report/xml/log_xml.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "exception/base/crypto/base64.h"
#include "exception/base/errors.h"
#include "exception/base/options/module_options.h"
#include "exception/base/utils/strings.h"
#include "exception/report/log/log_file.h"
#include "exception/report/log/log_item.h"

namespace zivovaduv {

namespace {

using TLines = std::vector<std::string_view>;

// Splits at CR LF only and keeps the last piece even when it is empty, so "a\r\n" gives "a" and
// "". The result always holds at least one line.
TLines SplitLines(std::string_view text) {
    TLines lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 2;
    }
}

// Strips blanks only, not tabs; an empty or all-blank text gives an empty view.
std::string_view TrimView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsRule(std::string_view line) {
    return !line.empty() && line.find_first_not_of('-') == std::string_view::npos;
}

// Lines starting with a blank, '|' or ';' are never captions, so indented field lines and table
// rows cannot open a section.
bool IsCaption(std::string_view line) {
    return line.size() > 1 && line.back() == ':' && line[0] != ' ' && line[0] != '|' &&
           line[0] != ';';
}

// A section: its caption line and the line after its last one.
struct TSection {
    // The rule line sits at Caption + 1.
    std::size_t Caption = 0;
    // One past the last line: the next section's caption, or the line count for the last section.
    std::size_t End = 0;
    // True when the line after the rule starts with '|'.
    bool Table = false;
    // The caption without its ':', a view into the report text.
    std::string_view Name;
};

// Starts at index 1 because index 0 holds the version, and stops one line early because a caption
// needs its rule after it. Each new caption closes the previous section, so sections follow in
// report order without overlap.
std::vector<TSection> FindSections(const TLines& lines) {
    std::vector<TSection> sections;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (IsCaption(lines[i]) && IsRule(lines[i + 1])) {
            if (!sections.empty()) {
                sections.back().End = i;
            }
            // Checks the bound first, so a caption and rule at the very end make a section with no
            // table.
            const bool table = i + 2 < lines.size() && lines[i + 2].starts_with('|');
            sections.push_back({i, lines.size(), table, lines[i].substr(0, lines[i].size() - 1)});
        }
    }
    return sections;
}

struct TVersion {
    int Major = 0;
    int Minor = 0;
    // Compares major first, then minor: 6.0 is at least 5.0, and 5.9 is not at least 6.0.
    bool AtLeast(int major, int minor) const {
        return Major > major || (Major == major && Minor >= minor);
    }
};

// Reads digits up to the first other character: "6.12b" gives 6 and 12, "7" gives 7.0, and a text
// without leading digits gives 0.0.
TVersion ParseVersion(std::string_view text) {
    TVersion version;
    std::size_t at = 0;
    auto number = [&] {
        int value = 0;
        // Stops once the value reaches 100000, so the int cannot overflow; the remaining digits
        // stay unread and the '.' check then fails.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000) {
            value = value * 10 + (text[at++] - '0');
        }
        return value;
    };
    version.Major = number();
    if (at < text.size() && text[at] == '.') {
        ++at;
        version.Minor = number();
    }
    return version;
}

// The cells between the bars of a table row.
std::vector<std::string_view> Cells(std::string_view row) {
    // A row that does not both start and end with '|' gives no cells, which every caller skips as
    // a wrong count.
    std::vector<std::string_view> cells;
    if (row.size() < 2 || row.front() != '|' || row.back() != '|') {
        return cells;
    }
    // Drops the outer bars, so "| a | b |" gives the trimmed cells "a" and "b".
    row = row.substr(1, row.size() - 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = row.find('|', start);
        cells.push_back(
            TrimView(row.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos) {
            return cells;
        }
        start = bar + 1;
    }
}

// The data rows of a table section: the rows after the header row's closing rule.
std::vector<std::string_view> TableRows(const TLines& lines, const TSection& section) {
    std::vector<std::string_view> rows;
    // Caption + 4 skips the caption, its rule, the header row and the rule under it; lines in
    // range that do not start with '|' are dropped.
    for (std::size_t i = section.Caption + 4; i < section.End; ++i) {
        if (lines[i].starts_with('|')) {
            rows.push_back(lines[i]);
        }
    }
    return rows;
}

// Without a key, or when decoding yields no bytes, the name is kept as written; otherwise the
// decoded bytes are deciphered in place and returned.
std::string Decipher(std::string_view name, const TXMLExportSettings& settings) {
    if (!name.starts_with('?') || settings.Key == nullptr) {
        return std::string(name);
    }
    std::string data = Base64DecodeString(name.substr(1));
    if (data.empty()) {
        return std::string(name);
    }
    TEADecryptBuffer(*settings.Key, data.data(), data.data(), data.size());
    return data;
}

// Reads the first count sections, those before the first table. A field line is two blanks, a key
// without blanks, then a label up to ": "; "  1.2 Date      : x" gives key "1.2", label "Date" and
// value "x". A section's Group is made at its first field, with its ID taken from the key before
// the first '.', here "1".
void AddGeneral(TXMLItem& log, const TLines& lines, const std::vector<TSection>& sections,
                std::size_t count) {
    TXMLItem& general = log.AddChild("General");
    for (std::size_t s = 0; s < count; ++s) {
        const TSection& section = sections[s];
        TXMLItem* group = nullptr;
        // A section's fields end at its first empty line.
        for (std::size_t i = section.Caption + 2; i < section.End && !lines[i].empty(); ++i) {
            const std::string_view line = lines[i];
            if (!(line.size() > 3 && line.starts_with("  ") && line[2] != ' ')) {
                continue;  // a continuation line, read with its field
            }
            const std::size_t keyEnd = std::min(line.find(' ', 2), line.size());
            const std::string_view key = line.substr(2, keyEnd - 2);
            const std::size_t colon = line.find(": ", keyEnd);
            // A line without ": " after the key is skipped and does not open a Group.
            if (colon == std::string_view::npos) {
                continue;
            }
            if (group == nullptr) {
                group = &general.AddChild("Group");
                group->AddAttribute("ID", key.substr(0, key.find('.')));
                group->AddAttribute("Label", section.Name);
            }
            std::string stored(line.substr(colon + 2));
            // The continuation lines that follow are appended with CR LF, so a value spread over
            // several lines stays one attribute.
            for (std::size_t next = i + 1;
                 next < section.End && !lines[next].empty() &&
                 !(lines[next].size() > 3 && lines[next].starts_with("  ") &&
                   lines[next][3] != ' ');
                 ++next) {
                stored += "\r\n";
                stored += lines[next];
            }
            TXMLItem& field = group->AddChild("Line");
            field.AddAttribute("ID", key);
            field.AddAttribute("Label", TrimView(line.substr(keyEnd, colon - keyEnd)));
            field.AddAttribute("Value", ParseLogValue(stored));
        }
    }
}

// "*Exception Thread: ID=1; Priority=Normal; Class=; [Main]" and its kin.
void AddThread(TXMLItem*& thread, TXMLItem& stack, std::string_view text,
               const TXMLExportSettings& settings) {
    // The kind is the text before the first ": ", or all of it when there is none. value(i) gives
    // the text after '=' in part i, so "ID=1" gives "1"; a missing part, or one without '=', gives
    // an empty string.
    const std::size_t colon = text.find(": ");
    const std::string_view kind = text.substr(0, std::min(colon, text.size()));
    std::vector<std::string> parts =
        SplitString(colon == std::string_view::npos ? "" : text.substr(colon + 2), ";");
    auto value = [&](std::size_t index) {
        if (index >= parts.size()) {
            return std::string();
        }
        const std::string part = Trim(parts[index]);
        const std::size_t equals = part.find('=');
        return equals == std::string::npos ? std::string() : part.substr(equals + 1);
    };
    // A kind starting with '+' is a memory-leak header; the Line rows after it are placed under
    // this element through thread.
    if (kind.starts_with('+')) {
        thread = &stack.AddChild("MemoryLeak");
        thread->AddAttribute("Type", value(0));
        thread->AddAttribute("TotalSize", value(1));
        thread->AddAttribute("Count", value(2));
        return;
    }
    // A calling thread is told apart only by comparing the kind with the option text, so without
    // options every header not starting with '*' becomes RunningThread.
    const bool calling =
        settings.Options != nullptr && kind == settings.Options->Text(ztCallingThread);
    thread = &stack.AddChild(kind.starts_with('*') ? "ExceptionThread"
                             : calling             ? "CallingThread"
                                                   : "RunningThread");
    // For the example above, "[Main]" sets MainThread to True; "Class=" does not start with '[',
    // so Class is read from it and is empty.
    const bool main = !parts.empty() && Trim(parts.back()).starts_with('[');
    thread->AddAttribute("ID", value(0));
    thread->AddAttribute("Priority", value(1));
    thread->AddAttribute("Class",
                         parts.size() > 2 && !Trim(parts[2]).starts_with('[') ? value(2) : "");
    thread->AddAttribute("MainThread", main ? "True" : "False");
}

// CallStack is added even without a section. A one-cell row is a thread header, and later rows
// attach to the latest one, or to CallStack before any header. Six-cell rows are frames; all other
// rows are skipped.
void AddCallStack(TXMLItem& log, const TLines& lines, const TSection* section,
                  const TXMLExportSettings& settings) {
    TXMLItem& stack = log.AddChild("CallStack");
    if (section == nullptr) {
        return;
    }
    TXMLItem* thread = nullptr;
    for (std::string_view row : TableRows(lines, *section)) {
        const std::vector<std::string_view> cells = Cells(row);
        if (cells.size() == 1) {
            if (!cells[0].empty() && !IsRule(cells[0])) {
                AddThread(thread, stack, cells[0], settings);
            }
            continue;
        }
        if (cells.size() != 6) {
            continue;
        }
        TXMLItem& line = (thread != nullptr ? *thread : stack).AddChild("Line");
        // The last cell holds the line number and a bracketed offset: "57[3]" gives Number "57"
        // and Offset "3". Without '[', the whole cell is the number and Offset is empty.
        const std::string_view number = cells[5].substr(0, cells[5].find('['));
        const std::size_t open = cells[5].find('[');
        const std::string_view offset =
            open == std::string_view::npos
                ? std::string_view()
                : cells[5].substr(open + 1, cells[5].find(']', open) - open - 1);
        line.AddAttribute("Address", cells[0]);
        line.AddAttribute("Module", cells[1]);
        line.AddAttribute("Unit", Decipher(cells[2], settings));
        line.AddAttribute("Class", Decipher(cells[3], settings));
        line.AddAttribute("Procedure", Decipher(cells[4], settings));
        line.AddAttribute("Number", number);
        line.AddAttribute("Offset", offset);
    }
}

// The list element is always added. Rows are read only from a table section, and a row whose cell
// count differs from names is skipped, so each item gets one attribute per name, in order.
void AddList(TXMLItem& log, const TLines& lines, const TSection* section, const char* list,
             const char* element, std::initializer_list<const char*> names) {
    TXMLItem& parent = log.AddChild(list);
    if (section == nullptr || !section->Table) {
        return;
    }
    for (std::string_view row : TableRows(lines, *section)) {
        const std::vector<std::string_view> cells = Cells(row);
        if (cells.size() != names.size()) {
            continue;
        }
        TXMLItem& item = parent.AddChild(element);
        std::size_t i = 0;
        for (const char* name : names) {
            item.AddAttribute(name, cells[i++]);
        }
    }
}

// Each nonblank line becomes a Line. Text after the first ';' is the comment. In the code before
// it, a first word made only of hex digits is the address and the rest is the command: "0040100A
// mov eax, 1 ; x" gives "0040100A", "mov eax, 1" and "x".
void AddAssembler(TXMLItem& log, const TLines& lines, const TSection* section) {
    TXMLItem& assembler = log.AddChild("Assembler");
    if (section == nullptr) {
        return;
    }
    for (std::size_t i = section->Caption + 2; i < section->End; ++i) {
        const std::string_view line = lines[i];
        if (TrimView(line).empty()) {
            continue;
        }
        const std::size_t semicolon = line.find(';');
        std::string_view code = TrimView(line.substr(0, std::min(semicolon, line.size())));
        const std::size_t blank = code.find(' ');
        const std::string_view first = code.substr(0, std::min(blank, code.size()));
        const bool address = !first.empty() && first.find_first_not_of("0123456789ABCDEFabcdef") ==
                                                   std::string_view::npos;
        TXMLItem& entry = assembler.AddChild("Line");
        entry.AddAttribute("Address", address ? first : "");
        entry.AddAttribute("Command",
                           address ? TrimView(code.substr(std::min(blank, code.size()))) : code);
        entry.AddAttribute("Comment", semicolon == std::string_view::npos
                                          ? std::string_view()
                                          : TrimView(line.substr(semicolon + 1)));
    }
}

// A register's name becomes an attribute name: letters and digits only, a letter first, each
// name once.
bool IsRegisterName(std::string_view name, const std::vector<std::string>& seen) {
    // A name already in seen is refused, so no attribute appears twice on Registers.
    return !name.empty() && name.size() <= 8 && std::isalpha(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }) &&
           std::find(seen.begin(), seen.end(), name) == seen.end();
}

// "RAX: 0000000000000001   RDI: ????            ": the registers of one line.
void AddRegisters(TXMLItem& registers, std::string_view line, std::vector<std::string>& seen) {
    // The name is the trimmed text before ": " and the value runs to the next blank; the scan
    // resumes at the next non-blank, and a line with no further ": " ends the walk.
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t colon = line.find(": ", at);
        if (colon == std::string_view::npos) {
            return;
        }
        const std::string_view name = TrimView(line.substr(at, colon - at));
        std::size_t end = line.find(' ', colon + 2);
        end = end == std::string_view::npos ? line.size() : end;
        std::string value(line.substr(colon + 2, end - colon - 2));
        if (value == "????") {
            value += "            ";  // as wide as a register's digits
        }
        if (IsRegisterName(name, seen)) {
            seen.emplace_back(name);
            registers.AddAttribute(name, value);
        }
        // When only blanks remain, min turns npos into the line size and the loop ends.
        at = std::min(line.find_first_not_of(' ', end), line.size());
    }
}

// Registers come from the lines up to the first empty one, and the stack and memory dump come from
// the lines after that.
void AddCPU(TXMLItem& log, const TLines& lines, const TSection* section) {
    TXMLItem& cpu = log.AddChild("CPU");
    if (section == nullptr) {
        return;
    }
    TXMLItem& registers = cpu.AddChild("Registers");
    std::vector<std::string> seen;
    std::size_t i = section->Caption + 2;
    for (; i < section->End && !lines[i].empty(); ++i) {
        AddRegisters(registers, lines[i], seen);
    }
    TXMLItem& stack = cpu.AddChild("Stack");
    TXMLItem& memory = cpu.AddChild("MemoryDump");
    // Skips the empty line and the two lines after it. Each remaining line is split at its first
    // run of three blanks into a stack part and a memory part; lines without that gap, or without
    // ": " on both sides, are skipped.
    for (i += 3; i < section->End; ++i) {
        const std::string_view line = lines[i];
        const std::size_t gap = line.find("   ");
        if (gap == std::string_view::npos) {
            continue;
        }
        const std::string_view left = line.substr(0, gap);
        const std::string_view right = line.substr(gap + 3);
        const std::size_t leftColon = left.find(": ");
        const std::size_t rightColon = right.find(": ");
        if (leftColon == std::string_view::npos || rightColon == std::string_view::npos) {
            continue;
        }
        TXMLItem& stackLine = stack.AddChild("Line");
        stackLine.AddAttribute("Address", left.substr(0, leftColon));
        stackLine.AddAttribute("Value", left.substr(leftColon + 2));
        // Sixteen bytes, each two hex digits with blanks between them, take 47 characters; the
        // character column starts after one more separator.
        constexpr std::size_t kBytesText = 16 * 3 - 1;
        // The bytes follow the ": " after one more blank; logs of earlier builds left it out.
        std::string_view dump = right.substr(rightColon + 2);
        dump.remove_prefix(std::min(dump.find_first_not_of(' '), dump.size()));
        TXMLItem& memoryLine = memory.AddChild("Line");
        memoryLine.AddAttribute("Address", right.substr(0, rightColon));
        memoryLine.AddAttribute("Bytes", dump.substr(0, std::min(kBytesText, dump.size())));
        memoryLine.AddAttribute("Chars", dump.size() > kBytesText + 1 ? dump.substr(kBytesText + 1)
                                                                      : std::string_view());
    }
}

}  // namespace

void AddLogElement(TXMLItem& doc, std::string_view item, std::string_view reproduceText,
                   const TXMLExportSettings& settings) {
    const TLines lines = SplitLines(item);
    // When the first line has no blank, rfind gives npos and npos + 1 wraps to 0, so the whole
    // line becomes the version text.
    const std::string_view first = lines.front();
    const std::string_view versionText = first.substr(std::min(first.rfind(' ') + 1, first.size()));
    const TVersion version = ParseVersion(versionText);
    TXMLItem& log = doc.AddChild("Log");
    log.AddAttribute("Version", versionText);

    const std::vector<TSection> sections = FindSections(lines);
    // Ends at the first table section, or at the section count when there is none; all sections
    // before it are general.
    std::size_t firstTable = 0;
    while (firstTable < sections.size() && !sections[firstTable].Table) {
        ++firstTable;
    }
    AddGeneral(log, lines, sections, firstTable);
    // After the general part: call stack, modules, processes, assembler and CPU; older items
    // had only the call stack, the modules and the CPU.
    auto after = [&](std::size_t index) -> const TSection* {
        // A position past the last section gives nullptr, so the part becomes an empty element.
        return firstTable + index < sections.size() ? &sections[firstTable + index] : nullptr;
    };
    // From 6.0 the CPU is the fifth section after the general part; before 6.0 it is the third.
    // Below 5.0 no CallStack or HoToReproduce element is added at all. A 5.3 log, for example,
    // reads modules from after(1) and CPU from after(2).
    const bool current = version.AtLeast(6, 0);
    if (version.AtLeast(5, 0)) {
        AddCallStack(log, lines, after(0), settings);
    }
    AddList(log, lines, after(1), "Modules", "Module",
            {"Handle", "Name", "Description", "Version", "Size", "Modified", "Path"});
    AddList(log, lines, current ? after(2) : nullptr, "Processes", "Process",
            {"ID", "Name", "Description", "Version", "Memory", "Priority", "Threads", "Path"});
    AddAssembler(log, lines, current ? after(3) : nullptr);
    AddCPU(log, lines, after(current ? 4 : 2));
    if (version.AtLeast(5, 0)) {
        log.AddChild("HoToReproduce").AddAttribute("Text", reproduceText);
    }
}

// Each item becomes one Log child of Doc, and all of them get the same reproduce text.
std::string LogToXML(const TLogFile& log, const TXMLExportSettings& settings) {
    TXMLItem doc("Doc");
    for (const std::string& item : log.Items()) {
        AddLogElement(doc, item, log.ReproduceText, settings);
    }
    return doc.Render();
}

// The text is built before the file is opened, so an exception while building leaves an existing
// file untouched. Binary mode keeps the rendered CR LF breaks, and closing before the check makes
// a failed final flush count as a write error.
void TLogFile::SaveAsXML(const std::string& fileName, const TXMLExportSettings& settings) const {
    const std::string text = LogToXML(*this, settings);
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        throw EZivovaDuvError("Cannot write \"" + fileName + "\"");
    }
}

}  // namespace zivovaduv
