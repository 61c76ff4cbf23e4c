#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zivovaduv {

struct TELSegmentInfo {
    uint16_t Segment = 0;
    uint16_t Flags = 0;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};

// A unit of the program with the code ranges it occupies.
struct TELModuleInfo {
    uint32_t NameIndex = 0;
    std::vector<TELSegmentInfo> Segments;
};

struct TELLineInfo {
    uint32_t LineNo = 0;
    uint32_t Offset = 0;
};

// A source file with its line table over all of its segments, in the stored order.
struct TELSourceModuleInfo {
    uint32_t NameIndex = 0;
    std::vector<TELLineInfo> Lines;
};

// A symbol record. Procedures keep their name and code range, data and public symbols
// their name and place; the other kinds read keep only their kind.
struct TELSymbolInfo {
    uint16_t Kind = 0;
    uint32_t NameIndex = 0;
    uint32_t Offset = 0;
    uint16_t Segment = 0;
    uint32_t Length = 0;

    bool IsProc() const;
};

// Reader of TD32 symbol data (a ".tds" file), all numbers little-endian.
//
// The block starts with the signature "FB09" or "FB0A" and the offset of the first
// subsection directory, and ends with the same signature and the count of bytes from the
// block start to its end; the signature stands at that many bytes before the end too.
// A directory is a 16-bit header size, 16-bit entry size, 32-bit entry count, 32-bit offset
// of the next directory (0 ends) and 32-bit flags; an entry is a 16-bit subsection type,
// 16-bit module index, 32-bit offset and 32-bit size. Read subsections: 0x120 module
// information, 0x125 aligned symbols, 0x127 source-module line tables, 0x130 names.
//
// Every offset, size and count is checked against the data it points into; a block with a
// bad signature, a size that does not add up, a directory loop or a record outside its
// subsection is not valid and yields no information.
class TELTD32InfoParser {
  public:
    explicit TELTD32InfoParser(std::span<const uint8_t> data);
    virtual ~TELTD32InfoParser() = default;

    bool ValidData() const { return validData_; }

    // The name with a 1-based index; empty when there is none.
    std::string_view Name(uint32_t index) const;

    const std::vector<TELModuleInfo>& Modules() const { return modules_; }
    const std::vector<TELSourceModuleInfo>& SourceModules() const { return sourceModules_; }
    const std::vector<TELSymbolInfo>& Symbols() const { return symbols_; }

  private:
    bool ParseDirectories(std::span<const uint8_t> data);
    bool ParseSubsection(uint16_t type, std::span<const uint8_t> subsection);
    bool ParseModule(std::span<const uint8_t> subsection);
    bool ParseAlignSymbols(std::span<const uint8_t> subsection);
    bool ParseSourceModule(std::span<const uint8_t> subsection);
    bool ParseNames(std::span<const uint8_t> subsection);

    bool validData_ = false;
    std::vector<std::string> names_;
    std::vector<TELModuleInfo> modules_;
    std::vector<TELSourceModuleInfo> sourceModules_;
    std::vector<TELSymbolInfo> symbols_;
};

// True when the block's leading and trailing signatures and its trailing size agree.
bool IsValidTD32Block(std::span<const uint8_t> data);

}  // namespace zivovaduv
