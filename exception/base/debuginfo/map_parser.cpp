/*
 * Scans the text of a linker map with a bounds-checked cursor, finds each section by the words of
 * its header line, and passes the section's entries to the subclass's virtual handlers. Parse
 * fixes the order: each header search starts where the previous section ended. The segment list
 * and the publics by name are only stepped over. The detailed segments, the publics by value, and
 * every line-number block up to the end of the text are read. Names are passed on as offsets into
 * the stored text, and NameAt turns an offset back into a view.
 */
#include "exception/base/debuginfo/map_parser.h"

#include <initializer_list>
#include <optional>

namespace zivovaduv {

namespace {

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<uint32_t> HexDigit(char c) {
    if (IsDigit(c)) {
        return static_cast<uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint32_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// A cursor over the map text. It never reads past the end: every test of the current
// character checks the position first.
class TMapCursor {
  public:
    TMapCursor(std::string_view text, size_t position) : text_(text), position_(position) {}

    size_t Position() const { return position_; }
    bool AtDigit() const { return position_ < text_.size() && IsDigit(text_[position_]); }

    void SkipBlanks() {
        while (position_ < text_.size() && IsBlank(text_[position_])) {
            ++position_;
        }
    }

    // Blanks inside the current line only.
    void SkipSpaces() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) {
            ++position_;
        }
    }

    // Points at the LF that ends the line, or at the end of the text when the last line has none,
    // so with CRLF text Line keeps the trailing CR.
    size_t LineEnd() const {
        const size_t end = text_.find('\n', position_);
        return end == std::string_view::npos ? text_.size() : end;
    }

    std::string_view Line() const { return text_.substr(position_, LineEnd() - position_); }

    // Past the next LF, then past the blanks (so empty lines are skipped too).
    void NextLine() {
        // LineEnd is the LF itself and SkipBlanks passes it, so every call made inside the text
        // moves forward; the scanning loops rely on this to end.
        position_ = LineEnd();
        SkipBlanks();
    }

    std::optional<uint32_t> ReadDecimal() {
        if (!AtDigit()) {
            return std::nullopt;
        }
        uint32_t value = 0;
        while (AtDigit()) {
            // Stops at the first non-digit: "123 0001:..." gives 123 and leaves the cursor on the
            // space.
            value = value * 10 + static_cast<uint32_t>(text_[position_++] - '0');
        }
        return value;
    }

    // Hexadecimal digits in either case, then an optional "H" or "h".
    std::optional<uint32_t> ReadHex() {
        std::optional<uint32_t> digit;
        if (position_ >= text_.size() || !(digit = HexDigit(text_[position_]))) {
            return std::nullopt;
        }
        uint32_t value = 0;
        while (position_ < text_.size() && (digit = HexDigit(text_[position_]))) {
            // Four bits per digit, most significant first: "0000045C" gives 0x45C.
            value = (value << 4) | *digit;
            ++position_;
        }
        if (position_ < text_.size() && (text_[position_] == 'H' || text_[position_] == 'h')) {
            ++position_;
        }
        return value;
    }

    std::optional<TELMapAddress> ReadAddress() {
        const std::optional<uint32_t> segment = ReadHex();
        if (!segment) {
            return std::nullopt;
        }
        TELMapAddress address{*segment, 0};
        // "0001:00000124" gives {1, 0x124}. A bare "0001" gives {1, 0}. A colon with no hex digits
        // after it fails the whole address.
        if (position_ < text_.size() && text_[position_] == ':') {
            ++position_;
            const std::optional<uint32_t> offset = ReadHex();
            if (!offset) {
                return std::nullopt;
            }
            address.Offset = *offset;
        }
        return address;
    }

  private:
    std::string_view text_;
    size_t position_;
};

// True when the line holds the words in this order, each after the one before.
bool LineHoldsWords(std::string_view line, std::initializer_list<std::string_view> words) {
    size_t from = 0;
    for (std::string_view word : words) {
        // Matches substrings rather than whole words, so "Name" is also found inside a longer word
        // such as "Names".
        const size_t found = line.find(word, from);
        if (found == std::string_view::npos) {
            return false;
        }
        from = found + word.size();
    }
    return true;
}

// The start of the line after the first line from `cursor` on that holds the header words.
std::optional<size_t> FindSection(std::string_view text, size_t cursor,
                                  std::initializer_list<std::string_view> words) {
    TMapCursor at(text, cursor);
    while (at.Position() < text.size()) {
        const bool found = LineHoldsWords(at.Line(), words);
        // The cursor moves before the header test is used, so the answer is the first non-blank
        // position after the header line, and blank lines between a header and its entries are
        // passed over.
        at.NextLine();
        if (found) {
            return at.Position();
        }
    }
    return std::nullopt;
}

// Past the entry lines (lines that begin with a digit) of a section the lookups ignore.
size_t SkipEntries(std::string_view text, size_t cursor) {
    TMapCursor at(text, cursor);
    // NextLine has already skipped each line's leading blanks, so an indented entry such as " 0001
    // ..." starts with a digit, and the next header's letters stop the loop.
    while (at.AtDigit()) {
        at.NextLine();
    }
    return at.Position();
}

constexpr std::string_view kLineNumbersHeader = "Line numbers for";

}  // namespace

std::string_view TELAbstractMapParser::NameAt(size_t position) const {
    const std::string_view text = text_;
    // This also covers npos, which LineNumberUnitItem receives for a header without "(", so such a
    // unit reads as an empty name.
    if (position >= text.size()) {
        return {};
    }
    if (text[position] == '(') {
        const size_t start = position + 1;
        // "(System.pas) segment" gives "System.pas". An unclosed "(" takes the rest of the line,
        // stopping before any CR.
        const size_t end = text.find_first_of(")\r\n", start);
        return text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
    }
    const size_t end = text.find_first_of(" \t\r\n", position);
    return text.substr(position, (end == std::string_view::npos ? text.size() : end) - position);
}

void TELAbstractMapParser::Parse() {
    const std::string_view text = text_;
    TMapCursor start(text, 0);
    start.SkipBlanks();
    size_t cursor = start.Position();
    // If a section is missing, the next search starts from the same cursor. For example, a map
    // without "Detailed map of segments" looks for the publics right after the segment list.
    if (const auto found = FindSection(text, cursor, {"Start", "Length", "Name", "Class"})) {
        cursor = SkipEntries(text, *found);
    }
    if (const auto found = FindSection(text, cursor, {"Detailed", "map", "of", "segments"})) {
        cursor = ParseDetailedSegments(*found);
    }
    if (const auto found = FindSection(text, cursor, {"Address", "Publics", "by", "Name"})) {
        cursor = SkipEntries(text, *found);
    }
    if (const auto found = FindSection(text, cursor, {"Address", "Publics", "by", "Value"})) {
        cursor = ParsePublicsByValue(*found);
    }
    ParseLineNumbers(cursor);
}

// " 0001:00000000 0000A0C4 C=CODE  S=.text  G=(none)  M=System  ACBP=A9"
size_t TELAbstractMapParser::ParseDetailedSegments(size_t cursor) {
    TMapCursor at(text_, cursor);
    while (at.AtDigit()) {
        const auto address = at.ReadAddress();
        at.SkipSpaces();
        const auto length = at.ReadHex();
        // Line starts after the length, so the found index is relative to the current position.
        // The +2 steps over "M=" and lands on the first character of the module name.
        const size_t module = at.Line().find("M=");
        if (!address || !length || module == std::string_view::npos) {
            break;
        }
        // In " 0001:00000000 0000A0C4 ... M=System", the stored position points at "S" of
        // "System", and NameAt later reads "System".
        SegmentItem(*address, *length, at.Position() + module + 2);
        at.NextLine();
    }
    return at.Position();
}

// " 0001:00000124       System.@AbstractError"
size_t TELAbstractMapParser::ParsePublicsByValue(size_t cursor) {
    TMapCursor at(text_, cursor);
    while (at.AtDigit()) {
        const auto address = at.ReadAddress();
        at.SkipSpaces();
        // After SkipSpaces the cursor sits on the name, so an empty rest of line means an address
        // with no name, and that ends the section.
        if (!address || at.Line().empty()) {
            break;
        }
        PublicsByValueItem(*address, at.Position());
        at.NextLine();
    }
    return at.Position();
}

// "Line numbers for System(System.pas) segment .text", then lines of pairs
// "   123 0001:00000456   124 0001:0000045C".
void TELAbstractMapParser::ParseLineNumbers(size_t cursor) {
    // The pairs of one line; false when a pair lacks its address.
    const auto parsePairs = [this](TMapCursor& at) {
        while (at.AtDigit()) {
            const auto number = at.ReadDecimal();
            at.SkipSpaces();
            const auto address = at.ReadAddress();
            if (!address) {
                return false;
            }
            // number is always present, because the loop runs only while the cursor is on a digit.
            LineNumbersItem(*number, *address);
            at.SkipSpaces();
        }
        return true;
    };
    TMapCursor at(text_, cursor);
    while (at.Position() < text_.size()) {
        const std::string_view line = at.Line();
        if (!line.starts_with(kLineNumbersHeader)) {
            at.NextLine();
            continue;
        }
        // The header line starts at the cursor, so the "(" offset plus the cursor gives its
        // position in the whole text.
        const size_t open = line.find('(');
        LineNumberUnitItem(open == std::string_view::npos ? std::string::npos
                                                          : at.Position() + open);
        at.NextLine();
        while (at.AtDigit()) {
            const bool wellFormed = parsePairs(at);
            at.NextLine();
            // A malformed pair line ends only this header's pairs; the outer loop goes on looking
            // for the next "Line numbers for" header.
            if (!wellFormed) {
                break;
            }
        }
    }
}

}  // namespace zivovaduv
