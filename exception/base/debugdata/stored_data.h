#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exception/base/crypto/tea.h"
#include "exception/base/debuginfo/byte_block.h"

namespace zivovaduv {

struct TStoredEntry {
    std::uint8_t Index = 0;
    std::uint32_t Address = 0;
    std::uint32_t Value = 0;
};

// What an address of the module's code is, by its stored debug data.
struct TStoredLocation {
    std::uint64_t RoutineStart = 0;  // link-time address
    std::string UnitName;
    std::string ClassName;
    std::string ProcName;
    std::uint32_t Line = 0;  // 0 when the code has no line
    std::uint32_t FirstLine = 0;
    // For inlined code, the routines it was inlined into, innermost first, each at the line of
    // the call that the compiler replaced by the code of the routine before it.
    std::vector<TStoredLocation> InlinedInto;
};

// A module's stored-data block (layout in stored_data_format.h), checked once when it is
// read; lookups never read outside it. Only its header, entries and options are read at
// once: the debug data are looked at where a lookup needs them.
// The leak options byte of a stored-data block, read from its header alone (the leak
// catcher needs it before anything else of the block); none when the block is of no version
// this library reads.
std::optional<std::uint8_t> StoredLeakOptions(std::span<const std::uint8_t> block);

class TStoredDebugData {
  public:
    // None when the bytes are not a whole block of a version this library reads.
    static std::optional<TStoredDebugData> Parse(TByteBlock block);

    std::uint16_t DataVersion() const { return version_; }
    double LinkTime() const { return linkTime_; }
    std::uint8_t LeakOptions() const { return leakOptions_; }
    bool TakeMainModuleOptions() const { return takeMainOptions_; }
    const std::vector<TStoredEntry>& Entries() const { return entries_; }
    std::span<const std::uint8_t> OptionsImage() const;
    // The block carries the pass phrase of its names.
    bool NamesEnciphered() const { return namesEnciphered_; }
    const std::string& PassPhrase() const { return passPhrase_; }

    // The innermost routine holding the link-time address, with its source line, and the
    // routines it was inlined into.
    std::optional<TStoredLocation> Lookup(std::uint64_t address) const;

    // The name at an offset of the name area: deciphered when the block carries the pass
    // phrase, else each piece "?" and the Base64 text of its enciphered bytes.
    std::string NameAt(std::uint32_t offset) const;

  private:
    TStoredDebugData() = default;
    bool ParseDebugData(std::size_t start, std::size_t size);
    std::string UnitName(std::uint32_t unit) const;
    // Routine and unit of a routine record; the rest is the caller's to fill.
    TStoredLocation RoutineAt(std::uint32_t routine, std::uint32_t& unit) const;

    TByteBlock block_;
    std::uint16_t version_ = 0;
    double linkTime_ = 0;
    std::uint8_t leakOptions_ = 0;
    bool takeMainOptions_ = false;
    std::vector<TStoredEntry> entries_;
    std::size_t optionsStart_ = 0;
    std::size_t optionsSize_ = 0;
    bool namesEnciphered_ = false;
    std::string passPhrase_;
    TEAKey key_;

    std::uint32_t unitCount_ = 0;
    std::uint32_t routineCount_ = 0;
    std::uint32_t rangeCount_ = 0;
    std::uint32_t lineCount_ = 0;
    std::size_t units_ = 0;
    std::size_t routines_ = 0;
    std::size_t ranges_ = 0;
    std::size_t lines_ = 0;
    std::size_t names_ = 0;
    std::size_t namesSize_ = 0;
};

}  // namespace zivovaduv
