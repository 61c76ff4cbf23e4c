/*
 * Builds one log item's text and lays it out the way the log stores it. AddSection and AddField
 * append CR LF lines to Text_: each section is a caption, a one-dash rule and its visible fields.
 * Reformat splits that text at empty lines into blocks, drops the blocks without fields, aligns
 * each block's ": " and stretches its rule. FormatLogValue keeps empty lines and extra ": " out of
 * a value, so Reformat neither ends a block nor aligns on them; ParseLogValue undoes this.
 */
#include "exception/report/log/log_item.h"

#include <algorithm>
#include <vector>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

// There is at least one line in the result: empty text gives one empty line, and a trailing CR LF
// gives an empty last line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kCrLf, start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
}

bool IsRule(std::string_view line) {
    return !line.empty() && line.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

std::string FormatLogValue(std::string_view value) {
    if (value.find(kCrLf) == std::string_view::npos) {
        return std::string(value);
    }
    // A ": " inside the value would be taken by Reformat for a field separator. For example, "a:
    // b\r\n\r\nc" is stored as "a:_b\r\n .\r\n c".
    std::vector<std::string> lines = SplitLines(FastReplaceAll(value, ": ", ":_"));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += kCrLf;
            out += ' ';
        }
        // An empty or all-blank line is stored as "." because an empty line would end the
        // section's block in Reformat.
        out += Trim(lines[i]).empty() ? "." : lines[i];
    }
    return out;
}

std::string ParseLogValue(std::string_view stored) {
    std::vector<std::string> lines = SplitLines(stored);
    std::string value;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = lines[i];
        std::erase(text, '\r');
        if (i > 0) {
            value += kCrLf;
            // This drops the blanks that FormatLogValue and the alignment put before a
            // continuation line; min stops an all-blank line from passing npos.
            text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
            if (text == ".") {
                text.clear();  // the placeholder of an empty line
            }
        }
        value += text;
    }
    // A single-line value is stored unchanged, so any ":_" in it belongs to the value.
    if (lines.size() > 1) {
        value = FastReplaceAll(value, ":_", ": ");
    }
    return Trim(value);
}

void TLogItem::Reset() {
    Text_.clear();
    Section_ = FirstSection_;
    Field_ = 0;
}

void TLogItem::AddSection(std::string_view caption) {
    ++Section_;
    Field_ = 0;
    if (!Text_.empty()) {
        // Reformat takes this empty line as the end of the previous section's block.
        Text_ += "\r\n\r\n";
    }
    Text_ += caption;
    Text_ += ":\r\n-";
}

void TLogItem::AddField(std::string_view name, std::string_view value, bool visible) {
    ++Field_;
    if (visible) {
        // With Section_ 2 and Field_ now 7, the line reads "  2.7 ID: 4A3F".
        Text_ += "\r\n  " + std::to_string(Section_) + "." + std::to_string(Field_) + " ";
        Text_ += name;
        Text_ += ": ";
        Text_ += FormatLogValue(value);
    }
}

std::string TLogItem::Reformat() const {
    std::vector<std::string> lines = SplitLines(Text_);
    lines.emplace_back();
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = start;
        while (end < lines.size() && !lines[end].empty()) {
            ++end;
        }
        if (end == lines.size()) {
            break;  // text after the last block; the appended empty line prevents this
        }
        // In a block, start is the caption, the next line is the rule, and the lines up to end are
        // fields and their continuation lines.
        const std::size_t rule = start + 1;
        if (end <= rule + 1) {
            // No visible field: caption, rule and the empty line that ends the block go.
            lines.erase(
                lines.begin() + static_cast<std::ptrdiff_t>(start),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, lines.size())));
            // Start stays where it is, because the next block has moved into the erased lines'
            // place.
            continue;
        }
        // Column is the furthest first ": " among the field lines. For example, "  2.7 ID: 4A3F"
        // (colon at 8) and "  2.8 Count: 1" (colon at 11) give 11, so the first becomes "  2.7 ID
        // : 4A3F".
        std::size_t column = 0;
        for (std::size_t i = rule + 1; i < end; ++i) {
            const std::size_t colon = lines[i].find(": ");
            if (colon != std::string::npos) {
                column = std::max(column, colon);
            }
        }
        std::size_t longest = lines[start].size();
        for (std::size_t i = rule + 1; i < end; ++i) {
            std::string& line = lines[i];
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                line.insert(colon, column - colon, ' ');
            } else {
                // A continuation line: its own leading blank plus these put it in the value
                // column.
                line.insert(0, column + 1, ' ');
            }
            longest = std::max(longest, line.size());
        }
        if (rule < end && IsRule(lines[rule])) {
            lines[rule].assign(longest, '-');
        }
        start = end + 1;
    }
    // This drops the empty line appended above; if every block was dropped, no line is left.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += kCrLf;
        }
        out += lines[i];
    }
    return out;
}

}  // namespace zivovaduv
