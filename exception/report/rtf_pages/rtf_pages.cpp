/*
 * Turns the plain-text general, assembler and CPU pages into RTF documents. Convert splits the
 * text at CRLF, starts with Header's font and colour tables and hands each line to a page-specific
 * function, joining the results with paragraph marks. Coloured picks a colour-table entry by
 * number and escapes the text; index 0 is the default that the table's leading ";" leaves. The
 * three pages differ only in how they cut a line into coloured parts, and CPUToRTF afterwards
 * inserts its tab stop just past the header.
 */
#include "exception/report/rtf_pages/rtf_pages.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "exception/report/text/cpu_layout.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kParagraph = "\\par\r\n";

std::string Header(const TRTFPageFont& font) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{"
           "\\f0\\fmodern\\fprq1\\fcharset" +
           std::to_string(font.Charset) + " " + font.Name +
           ";}}\r\n"
           "{\\colortbl ;\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;"
           "\\red0\\green0\\blue160;\\red160\\green0\\blue0;\\red80\\green80\\blue80;"
           "\\red0\\green100\\blue0;}\r\n"
           "\\f0\\fs" +
           std::to_string(font.HalfPoints) + "\r\n";
}

// Lines of the plain text, each escaped on its own; the last line has no paragraph mark.
std::string Convert(std::string_view text, const TRTFPageFont& font,
                    const std::function<std::string(std::size_t, const std::string&)>& line) {
    // Text without CRLF is one line, and a trailing CRLF leaves an empty last line; "a\r\nb" gives
    // "a" and "b".
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 2;
    }
    std::string rtf = Header(font);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rtf += line(i, lines[i]);
        if (i + 1 < lines.size()) {
            rtf += kParagraph;
        }
    }
    // Closes the group that Header opened.
    return rtf + "}";
}

// An empty part gives no control words at all. Bold is switched off after the part so the next
// part starts plain, and the blank after each control word ends it.
std::string Coloured(int colour, std::string_view part, bool bold = false) {
    if (part.empty()) {
        return {};
    }
    std::string rtf = "\\cf" + std::to_string(colour) + (bold ? "\\b " : " ") + RTFEscape(part);
    return bold ? rtf + "\\b0 " : rtf;
}

bool IsCaption(const std::string& line) {
    return !line.empty() && line.back() == ':';
}

// A section caption, its rule and other lines without fields, as on the general page.
std::string FrameLine(const std::string& line) {
    if (IsCaption(line)) {
        return Coloured(3, line, true);
    }
    return Coloured(3, line);
}

}  // namespace

// Backslash and braces are escaped, and an embedded CRLF becomes a paragraph mark; every other
// byte, a lone CR or LF included, passes unchanged.
std::string RTFEscape(std::string_view text) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '{' || c == '}') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            escaped += kParagraph;
            ++i;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string GeneralToRTF(std::string_view text, const TRTFPageFont& font) {
    return Convert(text, font, [](std::size_t index, const std::string& line) {
        if (index == 0) {
            return Coloured(1, line, true);
        }
        const std::size_t separator = line.find(": ");
        // Empty lines, rules beginning with "-" and lines without ": " are framing.
        if (line.empty() || line[0] == '-' || separator == std::string::npos) {
            return FrameLine(line);
        }
        // "  2.7 ID   : 0A1B": the key, then the name with the value.
        const std::size_t keyStart = line.find_first_not_of(' ');
        const std::size_t keyEnd = line.find(' ', keyStart);
        // In "  2.7 ID   : 0A1B" the key "2.7" runs from 2 to 5, before the separator at 11. In
        // "Name: x" the first blank follows the colon, so the whole line takes colour 2.
        if (keyEnd == std::string::npos || keyEnd > separator) {
            return Coloured(2, line);
        }
        return RTFEscape(line.substr(0, keyStart)) +
               Coloured(4, line.substr(keyStart, keyEnd - keyStart)) +
               Coloured(2, line.substr(keyEnd));
    });
}

std::string AssemblerToRTF(std::string_view text, const TRTFPageFont& font) {
    return Convert(text, font, [](std::size_t, const std::string& line) {
        // Empty lines and lines beginning with ";" are whole comment lines.
        if (line.empty() || line[0] == ';') {
            return Coloured(6, line);
        }
        // "00401000  push    ebp   ; Line=30": the address and its blanks, the instruction,
        // the comment; the address is as wide as the dump prints pointers.
        const std::string_view view = line;
        const std::size_t addressEnd = std::min(view.find(' '), view.size());
        const std::size_t instruction =
            std::min(view.find_first_not_of(' ', addressEnd), view.size());
        // With npos clamped to the size, "00401000  push    ebp   ; Line=30" gives address end 8,
        // instruction 10 and comment 24, so the three parts take colour 5, colour 4 in bold and
        // colour 7.
        const std::size_t comment = std::min(view.find(';', instruction), view.size());
        std::string rtf = Coloured(5, view.substr(0, instruction));
        if (instruction < comment) {
            rtf += "\\cf4\\b " + RTFEscape(view.substr(instruction, comment - instruction));
        }
        if (comment < view.size()) {
            rtf += "\\b0\\cf7 " + RTFEscape(view.substr(comment));
        } else if (instruction < comment) {
            rtf += "\\b0 ";
        }
        return rtf;
    });
}

std::string CPUToRTF(std::string_view text, const TRTFPageFont& font) {
    std::string rtf = Convert(text, font, [](std::size_t, const std::string& line) {
        const std::string_view view = line;
        if (line.empty() || line[0] == '-' || IsCaption(line)) {
            return FrameLine(line);
        }
        // A stack and memory-dump line: stack address and word, then on the tab stop the
        // memory address, its bytes and their characters. The blanks between the two halves
        // become the tab; a line with anything else there is no dump line.
        using namespace cpu_layout;
        // The width and the two colons must match the fixed columns of cpu_layout, and the gap
        // must be blank; any other line falls through to the name and value pairs.
        if (view.size() == kDumpLineWidth && view[kStackValue] == ':' &&
            view[kMemoryBytes] == ':' &&
            view.substr(kStackColumn, kGap).find_first_not_of(' ') == std::string_view::npos) {
            // The text from kStackColumn up to kMemoryAddress is not written, and the tab stands
            // in its place.
            return Coloured(4, view.substr(0, kStackValue)) +
                   Coloured(2, view.substr(kStackValue, kStackColumn - kStackValue)) + "\\tab " +
                   Coloured(4, view.substr(kMemoryAddress, kMemoryBytes - kMemoryAddress)) +
                   Coloured(2, view.substr(kMemoryBytes, kMemoryChars - kMemoryBytes)) +
                   Coloured(5, view.substr(kMemoryChars));
        }
        // "RAX: 00000000DEADBEEF   RDI: ...": name and value pairs, the second on the tab stop.
        std::string out;
        // "RAX: 1   RDI: 2" gives "RAX:" in bold with " 1", ending at the double blank at 6, then
        // a tab and "RDI:" with " 2". A value keeps single blanks but is cut at two.
        std::size_t at = 0;
        while (at < view.size()) {
            const std::size_t nameStart = view.find_first_not_of(' ', at);
            if (nameStart == std::string::npos) {
                break;
            }
            const std::size_t separator = view.find(": ", nameStart);
            if (separator == std::string::npos) {
                // A tail with no ": " is written in colour 2 and ends the line.
                out += Coloured(2, view.substr(nameStart));
                break;
            }
            const std::size_t valueEnd = std::min(view.find("  ", separator + 2), view.size());
            if (!out.empty()) {
                out += "\\tab ";
            }
            out += Coloured(3, view.substr(nameStart, separator + 1 - nameStart), true) +
                   Coloured(2, view.substr(separator + 1, valueEnd - separator - 1));
            at = valueEnd;
        }
        return out;
    });
    // Convert's output starts with exactly Header(font), so the tab stop goes right after it and
    // holds for every line; \pard resets the paragraph before \tx sets the stop.
    return rtf.insert(Header(font).size(),
                      "\\pard\\tx" + std::to_string(font.ColumnTabTwips) + "\r\n");
}

}  // namespace zivovaduv
