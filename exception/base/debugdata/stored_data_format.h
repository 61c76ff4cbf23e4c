#pragma once

#include <cstdint>
#include <string_view>

// The module's stored data: one block in the module file, written after linking by the
// build's debug-data tool and kept in the ELF section named "ELDATA". The section is not
// loaded into memory and strip keeps it. (The form appended behind the end of the file is
// not used: strip would cut it off.)
//
// Block (little-endian):
//   u32 signature, u16 data version, f64 link time, u8 leak options, u8 take the main
//   module's options, u32 entry-table size, entries (u8 index, u32 address, u32 value),
//   u32 options-image size, the options image (none when the size is 0), u8 names
//   enciphered under the pass phrase that follows (0: the phrase is left out and names
//   show enciphered), the pass phrase (length byte and characters), u32 debug-data size,
//   the debug data.
//
// Debug data:
//   u32 counts of units, routines, ranges and line rows, u32 size of the name area;
//   units: u32 name;
//   routines: u64 start, u32 class name, u32 routine name, u32 first line, u32 unit, u32
//   the routine inlined code was inlined into (its index plus one; 0 for a routine that was
//   not inlined), u32 line and u32 unit of that call;
//   ranges, sorted and disjoint: u64 start, u32 size, u32 routine (the innermost routine
//   that covers the range, inlined code included);
//   line rows, sorted by address: u64 address, u32 line (0 where code without a line
//   starts), u32 unit;
//   name area: names, each a length byte and enciphered characters; a length of 128 or more
//   (taken modulo 128) marks a piece that the next name continues.
// Names are offsets into the name area; addresses are the module's link-time addresses.
namespace zivovaduv {

inline constexpr std::uint32_t kStoredDataSignature = 0x100FAB10;
inline constexpr std::uint32_t kStoredDataOldSignature = 0x000FAB10;
inline constexpr std::string_view kStoredDataSection = "ELDATA";
// Data before this version is not read.
inline constexpr std::uint16_t kStoredDataMinVersion = 6000;

inline constexpr std::size_t kUnitRecordSize = 4;
inline constexpr std::size_t kRoutineRecordSize = 36;
inline constexpr std::size_t kRangeRecordSize = 16;
inline constexpr std::size_t kLineRecordSize = 16;

// A version from 600 to 602 stands for 6000 to 6002.
constexpr std::uint16_t NormalizeDataVersion(std::uint16_t version) {
    return version >= 600 && version <= 602 ? static_cast<std::uint16_t>(6000 + version % 600)
                                            : version;
}

constexpr bool IsStoredDataSignature(std::uint32_t value) {
    return value == kStoredDataSignature || value == kStoredDataOldSignature;
}

}  // namespace zivovaduv
