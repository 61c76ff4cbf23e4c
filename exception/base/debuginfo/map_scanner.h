#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exception/base/debuginfo/debug_scanner.h"
#include "exception/base/debuginfo/map_parser.h"

namespace zivovaduv {

// The location tables of a ".map" file: the code segment's units, its public symbols, its
// line numbers and source files, each sorted by code offset and searched by halving.
class TELMapScanner final : public TELAbstractMapParser, public TELDebugScanner {
  public:
    explicit TELMapScanner(std::string mapText);

    std::string ModuleNameFromAddr(uint32_t va) const override;
    TELProcAtAddr ProcNameFromAddr(uint32_t va) const override;
    TELLineAtAddr LineNumberFromAddr(uint32_t va) const override;
    std::string SourceNameFromAddr(uint32_t va) const override;

    // Largest end of a code segment.
    uint64_t CodeSize() const { return codeSize_; }
    // Line-number pairs left out because they were out of order or out of the code.
    size_t LineNumberErrors() const { return lineNumberErrors_; }

  protected:
    void SegmentItem(TELMapAddress address, uint32_t length, size_t moduleName) override;
    void PublicsByValueItem(TELMapAddress address, size_t name) override;
    void LineNumberUnitItem(size_t sourceName) override;
    void LineNumbersItem(uint32_t line, TELMapAddress address) override;

  private:
    struct TSegment {
        uint32_t Start;
        uint64_t End;
        size_t ModuleName;
    };
    // A code offset with a name position, or with a line number.
    struct TEntry {
        uint32_t Offset;
        size_t Value;
    };

    const TSegment* SegmentFromAddr(uint32_t va) const;
    // The nearest entry at or below the offset that still lies in the offset's unit.
    const TEntry* EntryInUnit(const std::vector<TEntry>& table, uint32_t va) const;

    std::vector<TSegment> segments_;
    std::vector<TEntry> publics_;
    std::vector<TEntry> lineNumbers_;
    std::vector<TEntry> sourceNames_;
    uint64_t codeSize_ = 0;
    size_t lineNumberErrors_ = 0;
    std::optional<TELMapAddress> lastLineNumber_;
    // Position of the "(" of the current "Line numbers for" header, until its first pair.
    std::optional<size_t> pendingSourceName_;
};

}  // namespace zivovaduv
