#pragma once

#include <cstddef>

// The columns of the CPU block, as the report writes it and the detailed dialog's CPU page
// colours it. Addresses and registers are as wide as a pointer: 16 hexadecimal digits.
//
// A register line:  "RAX: 00000000DEADBEEF   RDI: 0000000000000000"
// A dump line:      stack address, ": ", the stack word, three blanks, the memory address,
//                   ": ", 16 bytes each as a blank and two hexadecimal digits, a blank and
//                   the 16 bytes as characters.
namespace zivovaduv::cpu_layout {

inline constexpr std::size_t kDigits = 16;
inline constexpr std::size_t kBytesPerLine = 16;
inline constexpr std::size_t kGap = 3;  // blanks between the two halves of a line

// Where each part of a dump line starts.
inline constexpr std::size_t kStackValue = kDigits;  // at its ": "
inline constexpr std::size_t kStackColumn = kDigits + 2 + kDigits;
inline constexpr std::size_t kMemoryAddress = kStackColumn + kGap;
inline constexpr std::size_t kMemoryBytes = kMemoryAddress + kDigits;  // at its ": "
inline constexpr std::size_t kMemoryChars = kMemoryBytes + 2 + 3 * kBytesPerLine + 1;
inline constexpr std::size_t kDumpLineWidth = kMemoryChars + kBytesPerLine;
// The memory half: address, ": ", the bytes, a blank, the characters.
inline constexpr std::size_t kMemoryColumn = kDumpLineWidth - kMemoryAddress;

// A register line: name, ": ", value, the gap, and the second register from this column on;
// the dialog's page sets its tab stop here, where the memory half of a dump line starts too.
inline constexpr std::size_t kRegisterRow = 5 + kDigits + kGap + 5 + kDigits;
inline constexpr std::size_t kSecondColumn = kMemoryAddress;

}  // namespace zivovaduv::cpu_layout
