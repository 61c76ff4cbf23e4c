#include "exception/report/viewer_channel/report_sections.h"

#include <algorithm>
#include <vector>

namespace zivovaduv {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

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
        for (std::size_t at = line.find(": "); at != std::string::npos; at = line.find(": ", at)) {
            line.replace(at, 2, ":_");
        }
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
    return !text.empty() &&
           InsertReportSection(report, section, caption,
                               TReportFields{{std::string(caption), std::string(text)}});
}

bool InsertReportSection(std::string& report, int section, std::string_view caption,
                         const TReportFields& fields) {
    if (fields.empty()) {
        return false;
    }
    std::vector<std::string> fieldLines;
    std::size_t nameColumn = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string head =
            "  " + std::to_string(section) + "." + std::to_string(i + 1) + " " + fields[i].first;
        nameColumn = std::max(nameColumn, head.size());
        fieldLines.push_back(head);
    }
    std::size_t longest = caption.size() + 1;
    std::vector<std::string> body;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fieldLines[i].resize(nameColumn, ' ');
        const std::string line = fieldLines[i] + ": " + FoldValue(fields[i].second, nameColumn + 2);
        for (const std::string& part : SplitLines(line)) {
            longest = std::max(longest, part.size());
        }
        body.push_back(line);
    }
    std::string block = std::string(caption) + ":" + std::string(kLineBreak) +
                        std::string(longest, '-') + std::string(kLineBreak);
    for (const std::string& line : body) {
        block += line + std::string(kLineBreak);
    }
    block += kLineBreak;
    const std::size_t header = report.find("\r\n\r\n");
    report.insert(header == std::string::npos ? 0 : header + 4, block);
    return true;
}

bool ReplaceReportField(std::string& report, std::string_view key, std::string_view value) {
    const std::string marker = "\r\n  " + std::string(key) + " ";
    const std::size_t line = report.find(marker);
    if (line == std::string::npos) {
        return false;
    }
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
