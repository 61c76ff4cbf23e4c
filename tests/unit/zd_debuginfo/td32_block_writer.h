#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zivovaduv::fixtures {

// Writes a TD32 block: leading signature and directory offset, the subsections (modules,
// symbol records in the order given, source-module line tables, names), two chained directories
// (the names subsection in the second) and the trailing signature with the block size.
class TTd32BlockWriter {
  public:
    struct TSegment {
        uint32_t Offset;
        uint32_t Size;
    };
    // Pairs of line number and code offset.
    using TLines = std::vector<std::pair<uint16_t, uint32_t>>;

    TTd32BlockWriter& Module(const std::string& name, std::vector<TSegment> segments);
    TTd32BlockWriter& Proc(const std::string& name, uint32_t offset, uint32_t length,
                           uint16_t kind = 0x205);
    // A data or public symbol, laid out like a procedure with its segment in place.
    TTd32BlockWriter& Data(const std::string& name, uint32_t offset, uint16_t segment,
                           uint16_t kind);
    // A symbol record of any kind with the bytes that follow its kind.
    TTd32BlockWriter& Symbol(uint16_t kind, const std::vector<uint8_t>& body);
    // A source file; each element of `segments` becomes one line table.
    TTd32BlockWriter& Source(const std::string& name, std::vector<TLines> segments);

    std::vector<uint8_t> Build() const;

  private:
    uint32_t NameIndex(const std::string& name);

    struct TModule {
        uint32_t NameIndex;
        std::vector<TSegment> Segments;
    };
    struct TSource {
        uint32_t NameIndex;
        std::vector<TLines> Segments;
    };

    std::vector<std::string> names_;
    std::vector<TModule> modules_;
    std::vector<uint8_t> symbols_;
    std::vector<TSource> sources_;
};

}  // namespace zivovaduv::fixtures
