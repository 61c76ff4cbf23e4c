/*
 * Reads, edits and rewrites the log as text. ParseLogItems cuts normalized text into items at four
 * CR LF, and TLogFile keeps those items in memory and finds and changes fields by their key lines.
 * Save writes all items back under the lock taken by the writable constructor, adding an index
 * (the item count and where the last item starts) when every item reads back unchanged.
 * ChangeLogFileEnd relies on that index to replace or append only the last item.
 */
#include "exception/report/log/log_file.h"

#include <algorithm>
#include <optional>

#include "exception/base/errors.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/log/log_item.h"

namespace zivovaduv {

namespace {

// One item's three closing CR LF plus the CR LF that joins it to the next item.
constexpr std::string_view kSeparator = "\r\n\r\n\r\n\r\n";
constexpr std::string_view kItemMark = "-\r\n|";

// Where the line of the field keyed Key starts (at its two blanks); npos when absent.
std::size_t FindFieldLine(std::string_view item, std::string_view key) {
    // The leading CR LF anchors the key at a line start, and the trailing blank keeps key "2.1"
    // from matching "2.10"; the result skips the CR LF to land on the two blanks.
    const std::string pattern = "\r\n  " + std::string(key) + " ";
    const std::size_t at = item.find(pattern);
    return at == std::string_view::npos ? at : at + kCrLf.size();
}

struct TValueSpan {
    std::size_t Start = 0;  // just after the field's ": "
    std::size_t End = 0;    // at the CR LF that ends the value
};

// The value of the field whose line starts at Line: it runs over the following lines up to
// the end of the section or the next field line.
bool FindValue(std::string_view item, std::size_t line, TValueSpan& span) {
    const std::size_t lineEnd = std::min(item.find(kCrLf, line), item.size());
    // Only the field's own line is searched for the colon, so a colon on a later line does not
    // count.
    const std::size_t colon = item.substr(0, lineEnd).find(": ", line);
    if (colon == std::string_view::npos) {
        return false;
    }
    span.Start = colon + 2;
    std::size_t end = lineEnd;
    while (end < item.size()) {
        const std::string_view next = item.substr(end + kCrLf.size());
        // The value stops at the item's end, at a blank line closing the section, or at a line
        // whose two blanks are followed by a non-blank fourth character, as a key line's are;
        // continuation lines have blanks there.
        if (next.empty() || next.starts_with(kCrLf) ||
            (next.size() >= 4 && next.starts_with("  ") && next[3] != ' ')) {
            break;
        }
        end = std::min(item.find(kCrLf, end + kCrLf.size()), item.size());
    }
    span.End = end;
    return true;
}

// The value as the item holds it when its line's value column is Column.
std::string StoredValue(std::string_view value, std::size_t column) {
    const std::string formatted = FormatLogValue(value);
    const std::string indent(column > 0 ? column - 1 : 0, ' ');
    // Each CR LF-and-blank break in the formatted value gets Column-1 more blanks: with the value
    // at column 13, every continuation line starts with 13 blanks, as FindValue expects.
    return FastReplaceAll(formatted, "\r\n ", "\r\n " + indent);
}

// The item that holds Text. Trailing line breaks of the text would shift blank lines into the
// next item.
std::string AsItem(std::string_view text) {
    while (text.ends_with(kCrLf)) {
        text.remove_suffix(kCrLf.size());
    }
    return std::string(text) + std::string(kLogItemEnd);
}

// The item that holds Text as the file holds it once it is read back.
std::string AsReadItem(std::string_view text) {
    while (text.ends_with(kCrLf)) {
        text.remove_suffix(kCrLf.size());
    }
    return NormalizeLineBreaks(text) + std::string(kLogItemEnd);
}

}  // namespace

std::vector<std::string> ParseLogItems(std::string_view text) {
    std::string normal = NormalizeLineBreaks(text);
    // A last item that lost its closing line breaks still counts.
    const std::size_t last = normal.find_last_not_of(kCrLf);
    // find_last_not_of treats CR and LF as a set of characters; text made only of line breaks
    // yields no items.
    if (last == std::string::npos) {
        return {};
    }
    normal.resize(last + 1);
    normal += kSeparator;
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        // Blank lines before an item belong to no item.
        while (normal.compare(start, kCrLf.size(), kCrLf) == 0) {
            start += kCrLf.size();
        }
        const std::size_t separator = normal.find(kSeparator, start);
        if (separator == std::string::npos) {
            return items;
        }
        std::string_view item = std::string_view(normal).substr(start, separator - start);
        if (item.find(kItemMark) != std::string_view::npos) {
            // The separator's first three CR LF are given back as the item's end; the fourth joins
            // items and belongs to none.
            items.emplace_back(std::string(item) + std::string(kLogItemEnd));
        }
        start = separator + kSeparator.size();
    }
}

namespace {

// An item (with its three line breaks) that a file holds as the one item it is, wherever it
// stands after other items.
bool ReadsBackAsItem(std::string_view item) {
    // Text with four CR LF inside, a lone CR or LF, or no table mark fails this check, since on
    // reading it would split, change or vanish.
    const std::vector<std::string> read = ParseLogItems(std::string(item) + std::string(kCrLf));
    return read.size() == 1 && read.front() == item;
}

}  // namespace

bool ChangeLogFileEnd(std::string_view fileName, std::string_view replaced, std::string_view text,
                      int max) {
    const std::string name = ResolveDataFilePath(fileName, false);
    if (name.empty()) {
        return false;
    }
    TLogFileLock lock;
    lock.Acquire(name);
    const std::optional<TLogIndex> index = lock.Index();
    // A non-empty file must end with four CR LF, as Save leaves it; otherwise the stored index may
    // not match the bytes.
    if (!index || (index->Size > 0 &&
                   lock.ReadRange(index->Size - static_cast<std::int64_t>(kSeparator.size()),
                                  kSeparator.size()) != kSeparator)) {
        return false;
    }
    std::int64_t from = index->Size;
    std::int64_t count = index->Count;
    std::string oldEnd;
    if (!replaced.empty()) {
        oldEnd = lock.ReadRange(index->LastItem, index->Size - index->LastItem);
        // The tail from the last item's start must be exactly Replaced in its read form plus the
        // joining CR LF.
        if (count == 0 || oldEnd != AsReadItem(replaced) + std::string(kCrLf)) {
            return false;
        }
        from = index->LastItem;
        --count;
    }
    const std::string item = AsItem(text);
    // A full log would need its oldest items dropped, which only a whole rewrite does.
    if ((max != -1 && count >= max) || !ReadsBackAsItem(item)) {
        return false;
    }
    // Appending to 3 items in 500 bytes writes at 500 and records Count 4, LastItem 500; replacing
    // a last item at 380 records Count 3, LastItem 380.
    return lock.ChangeEnd(*index, from, oldEnd, item + std::string(kCrLf),
                          TLogIndex{.Count = count + 1, .LastItem = from});
}

TLogFile::TLogFile(std::string_view fileName, bool readOnly)
    : FileName_(ResolveDataFilePath(fileName, readOnly)), ReadOnly_(readOnly) {
    if (FileName_.empty()) {
        if (readOnly) {
            return;  // a missing log reads as an empty one
        }
        throw EZivovaDuvError("Cannot open the log file \"" + std::string(fileName) + "\"");
    }
    if (readOnly) {
        Items_ = ParseLogItems(ReadLogFile(FileName_));
    } else {
        Lock_.Acquire(FileName_);
        Items_ = ParseLogItems(Lock_.ReadAll());
    }
}

void TLogFile::AddItem(std::string_view text, int max) {
    if (max != -1 && Count() >= max) {
        // Keeps the Max-1 newest items so the new item makes Max: 5 items with Max 3 drop 3; with
        // Max 0 all go and the new item still stays.
        const auto drop = static_cast<std::ptrdiff_t>(Items_.size()) - std::max(max - 1, 0);
        Items_.erase(Items_.begin(), Items_.begin() + drop);
    }
    Items_.push_back(AsItem(text));
    // Once any item fails to read back, the flag stays false for the object's life, and Save then
    // writes no index.
    ItemsReadBack_ = ItemsReadBack_ && ReadsBackAsItem(Items_.back());
}

bool TLogFile::RemoveItem(std::string_view text) {
    // The newest: the item a report wrote before its dialog is the last but for what other
    // processes added since.
    const auto found = std::find(Items_.rbegin(), Items_.rend(), AsReadItem(text));
    if (found == Items_.rend()) {
        return false;
    }
    Items_.erase(std::next(found).base());
    return true;
}

void TLogFile::Save() {
    if (ReadOnly_ || FileName_.empty()) {
        throw EZivovaDuvError("The log file \"" + FileName_ + "\" is open for reading only");
    }
    std::optional<TLogIndex> items;
    if (ItemsReadBack_) {
        // The last item's size plus its joining CR LF, counted back from the end: items of 100 and
        // 80 bytes give text of 184 and LastItem 102.
        const auto last = Items_.empty() ? 0 : Items_.back().size() + kCrLf.size();
        const std::string text = GetText();
        items =
            TLogIndex{.Count = Count(), .LastItem = static_cast<std::int64_t>(text.size() - last)};
        Lock_.Replace(text, items);
        return;
    }
    // Some item would not read back as itself, so no index is given for the file.
    Lock_.Replace(GetText(), std::nullopt);
}

std::string TLogFile::GetText() const {
    std::string text;
    for (const std::string& item : Items_) {
        text += item;
        text += kCrLf;
    }
    return text;
}

int TLogFile::FindItem(std::span<const std::string> names,
                       std::span<const std::string> values) const {
    // Names or values beyond the shorter span are ignored; any one matching pair selects the item.
    const std::size_t pairs = std::min(names.size(), values.size());
    for (std::size_t index = 0; index < Items_.size(); ++index) {
        const std::string_view item = Items_[index];
        for (std::size_t j = 0; j < pairs; ++j) {
            const std::size_t line = FindFieldLine(item, names[j]);
            TValueSpan span;
            if (line == std::string_view::npos || !FindValue(item, line, span)) {
                continue;
            }
            // Column is the value's offset from the line's blanks, so multi-line values are
            // compared in their stored, indented form.
            const std::string wanted = StoredValue(values[j], span.Start - line);
            if (item.substr(span.Start, span.End - span.Start) == wanted) {
                return static_cast<int>(index);
            }
        }
    }
    return -1;
}

std::string TLogFile::GetItemField(std::string_view name, int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    const std::string_view item = Items_[static_cast<std::size_t>(index)];
    const std::size_t line = FindFieldLine(item, name);
    TValueSpan span;
    if (line == std::string_view::npos || !FindValue(item, line, span)) {
        return {};
    }
    return ParseLogValue(item.substr(span.Start, span.End - span.Start));
}

void TLogFile::SetItemField(std::string_view name, std::string_view value, int index,
                            std::string_view caption) {
    if (index < 0 || index >= Count()) {
        return;
    }
    std::string& item = Items_[static_cast<std::size_t>(index)];
    const std::size_t line = FindFieldLine(item, name);
    TValueSpan span;
    if (line != std::string::npos && FindValue(item, line, span)) {
        item.replace(span.Start, span.End - span.Start, value);
        ItemsReadBack_ = ItemsReadBack_ && ReadsBackAsItem(item);
        return;
    }
    // Without a section prefix such as "2." the key cannot be placed, and nothing changes.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return;
    }
    const std::string_view section = name.substr(0, dot + 1);
    std::size_t last = std::string::npos;
    // Probes keys 1 to 19 of the section and keeps the line of the highest number present.
    for (int field = 1; field <= 19; ++field) {
        const std::size_t found = FindFieldLine(item, std::string(section) + std::to_string(field));
        if (found != std::string::npos) {
            last = found;
        }
    }
    if (last == std::string::npos) {
        return;
    }
    const std::size_t colon = item.find(": ", last);
    const std::size_t sectionEnd = item.find("\r\n\r\n", last);
    if (colon == std::string::npos || sectionEnd == std::string::npos || colon > sectionEnd) {
        return;
    }
    // The width of the key-and-caption column: for "  2.3 Name   : v" the colon is 13 past the
    // line start, so the width is 11.
    const std::size_t width = colon - last - 2;
    const std::string newLine = "  " +
                                PadRight(std::string(name) + " " + std::string(caption), width) +
                                ": " + std::string(value) + std::string(kCrLf);
    // Goes in after the CR LF of the section's last line and before the blank line, so it becomes
    // the section's last field.
    item.insert(sectionEnd + kCrLf.size(), newLine);
    ItemsReadBack_ = ItemsReadBack_ && ReadsBackAsItem(item);
}

}  // namespace zivovaduv
