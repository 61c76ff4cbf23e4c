#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exception/base/debuginfo/debug_scanner.h"

namespace zivovaduv {

// Reader of JCL debug data (a ".jdbg" file or a "JCLDEBUG" section).
//
// Header (34 bytes, little-endian): "JDBG", version byte 1, the 32-bit positions of the unit
// table (5), the source-name table (9), the routine table (13), the line table (17) and the
// name area (21), the checksum (29) and a checksum-present byte (33). With the checksum
// present, the 32-bit words of the whole data summed from the negated stored checksum and
// rotated right by 8 bits give the stored checksum again.
//
// Tables are variable-length unsigned integers (7 bits a byte, low group first, high bit
// set when a byte follows), read as entries of an address delta and a value delta (the
// routine table has a third value the lookups do not use); an address delta of 0x7FFFFFFF
// ends the table. Values are name offsets, counted from 1 in the name area, or line
// numbers. The tables are read once into sorted arrays; a table that runs off the data or
// whose address wraps around ends there.
class TELBinDebugScanner final : public TELDebugScanner {
  public:
    explicit TELBinDebugScanner(std::vector<uint8_t> data);

    // Size, signature, version and (when present) checksum are right.
    bool ValidFormat() const { return validFormat_; }

    std::string ModuleNameFromAddr(uint32_t va) const override;
    TELProcAtAddr ProcNameFromAddr(uint32_t va) const override;
    TELLineAtAddr LineNumberFromAddr(uint32_t va) const override;
    std::string SourceNameFromAddr(uint32_t va) const override;

    // The name stored at a 1-based offset of the name area; empty for 0 or a bad offset.
    std::string NameAt(uint32_t nameOffset) const;

  private:
    struct TEntry {
        uint32_t Offset;
        uint32_t Value;
    };

    // The nearest entry at or below the offset that does not lie below the offset's unit.
    const TEntry* EntryInUnit(const std::vector<TEntry>& table, uint32_t va) const;

    std::vector<uint8_t> data_;
    bool validFormat_ = false;
    uint32_t nameArea_ = 0;
    std::vector<TEntry> units_;
    std::vector<TEntry> sourceNames_;
    std::vector<TEntry> routines_;
    std::vector<TEntry> lines_;
};

// True when the data carry the header's signature and version, have a usable size, and
// pass the checksum when the header says one is present.
bool IsValidJclDebugData(std::span<const uint8_t> data);

}  // namespace zivovaduv
