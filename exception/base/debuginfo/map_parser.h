#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zivovaduv {

// "segment:offset" as the linker writes it in hexadecimal; offset 0 when there is no ":".
struct TELMapAddress {
    uint32_t Segment = 0;
    uint32_t Offset = 0;
};

// Walks the text of a linker's detailed ".map" file and hands every entry that the
// location lookups need to the subclass. Names are handed over as positions in the text,
// read later with NameAt, so that a large map costs no copy per name.
//
// The sections are searched in the order the linker writes them: segment list, detailed
// map of segments, publics by name, publics by value, then every "Line numbers for"
// section; each search starts where the previous section ended. A section that is not
// found leaves the cursor where it was. A malformed line ends its section.
class TELAbstractMapParser {
  public:
    virtual ~TELAbstractMapParser() = default;

    TELAbstractMapParser(const TELAbstractMapParser&) = delete;
    TELAbstractMapParser& operator=(const TELAbstractMapParser&) = delete;

    // The name stored at a position: up to the next blank, tab or line end; a name that
    // starts with "(" is the text up to the ")" or the line end, without the parentheses.
    std::string_view NameAt(size_t position) const;

  protected:
    explicit TELAbstractMapParser(std::string text) : text_(std::move(text)) {}

    // Reads the whole text; the subclass calls it once its own members are ready.
    void Parse();

    // A segment of the detailed map: its address, length and the position of the "M="
    // module name.
    virtual void SegmentItem(TELMapAddress address, uint32_t length, size_t moduleName) = 0;
    // A public symbol of the list ordered by value.
    virtual void PublicsByValueItem(TELMapAddress address, size_t name) = 0;
    // A "Line numbers for" header; `sourceName` is the position of its "(" (npos without).
    virtual void LineNumberUnitItem(size_t sourceName) = 0;
    // One pair of line number and address below such a header.
    virtual void LineNumbersItem(uint32_t line, TELMapAddress address) = 0;

  private:
    // Each reads its entries from `cursor` on and answers where the section ended.
    size_t ParseDetailedSegments(size_t cursor);
    size_t ParsePublicsByValue(size_t cursor);
    void ParseLineNumbers(size_t cursor);

    std::string text_;
};

}  // namespace zivovaduv
