// Where the disassembler and the assembler dump read code bytes from. A crash report must never
// fault on an unmapped page, so every read says how many leading bytes were readable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zivovaduv {

class TMemoryReader {
  public:
    virtual ~TMemoryReader() = default;
    // Copies up to Size bytes from Address into Buffer; returns how many leading bytes were
    // readable (0 when the first one is not).
    virtual size_t Read(uint64_t Address, uint8_t* Buffer, size_t Size) const = 0;
};

// The memory of this process; unmapped or unreadable pages end a read instead of faulting.
class TProcessMemory : public TMemoryReader {
  public:
    size_t Read(uint64_t Address, uint8_t* Buffer, size_t Size) const override;
};

}  // namespace zivovaduv
