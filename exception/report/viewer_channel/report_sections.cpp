/*
 * Edits a finished CR LF report text in place. It can insert a captioned single-field section
 * right after the header, or replace the value of a keyed field line. Multi-line values are folded
 * so every continuation line lines up under the value and cannot be read as a new field.
 */
#include "exception/report/viewer_channel/report_sections.h"

#include <algorithm>
#include <vector>

namespace zivovaduv {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Splits on LF and drops one trailing CR per line. For example, "a\r\nb" gives {"a", "b"}, an
// empty text gives {""}, and a trailing newline adds an empty last line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A value of several lines keeps its ": " and empty lines readable to the log reader.
std::string FoldValue(std::string_view value, std::size_t valueColumn) {
    std::vector<std::string> lines = SplitLines(value);
    std::string folded;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Each ": " becomes ":_", so a continuation line never looks like a "key: value" field.
        // The search resumes at the replaced spot, which no longer matches.
        for (std::size_t at = line.find(": "); at != std::string::npos; at = line.find(": ", at)) {
            line.replace(at, 2, ":_");
        }
        // Blank or whitespace-only lines become ".", because an empty line would end the section.
        if (Trim(line).empty()) {
            line = ".";
        }
        if (i > 0) {
            folded += kLineBreak;
            folded += std::string(valueColumn, ' ');
        }
        folded += line;
    }
    return folded;
}

}  // namespace

bool InsertReportSection(std::string& report, int section, std::string_view caption,
                         std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // Example: section 7, caption "Request" gives head "  7.1 Request" of 13 characters.
    // Continuation lines are then indented 15 spaces, under the value after ": ".
    const std::string head = "  " + std::to_string(section) + ".1 " + std::string(caption);
    const std::string field = head + ": " + FoldValue(text, head.size() + 2);
    // The dash line is as long as the longest line of the field, and at least as long as the
    // caption with its colon.
    std::size_t longest = caption.size() + 1;
    for (const std::string& part : SplitLines(field)) {
        longest = std::max(longest, part.size());
    }
    const std::string block = std::string(caption) + ":" + std::string(kLineBreak) +
                              std::string(longest, '-') + std::string(kLineBreak) + field +
                              std::string(kLineBreak) + std::string(kLineBreak);
    // The block goes after the first empty line. A report with no empty line gets the block at its
    // start.
    const std::size_t header = report.find("\r\n\r\n");
    report.insert(header == std::string::npos ? 0 : header + 4, block);
    return true;
}

bool ReplaceReportField(std::string& report, std::string_view key, std::string_view value) {
    // The key must start a line, so a key on the report's first line is never found. For example,
    // key "3.3" matches "\r\n  3.3 ".
    const std::string marker = "\r\n  " + std::string(key) + " ";
    const std::size_t line = report.find(marker);
    if (line == std::string::npos) {
        return false;
    }
    // The search starts past the marker's own CR LF. The ": " must lie on the same line; on the
    // last line, the value runs to the end of the report.
    const std::size_t lineEnd = report.find("\r\n", line + 2);
    const std::size_t separator = report.find(": ", line + marker.size());
    if (separator == std::string::npos || (lineEnd != std::string::npos && separator > lineEnd)) {
        return false;
    }
    const std::size_t start = separator + 2;
    report.replace(start, (lineEnd == std::string::npos ? report.size() : lineEnd) - start, value);
    return true;
}

}  // namespace zivovaduv
