#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "exception/base/disasm/memory_reader.h"

namespace zivovaduv {

// Code bytes of a test that stand at a chosen address, as if they were the process's.
class TBlockMemory : public TMemoryReader {
  public:
    TBlockMemory(uint64_t Base, std::span<const uint8_t> Bytes) : Base(Base), Bytes(Bytes) {}
    size_t Read(uint64_t Address, uint8_t* Buffer, size_t Size) const override {
        if (Address < Base || Address - Base >= Bytes.size()) {
            return 0;
        }
        const size_t offset = static_cast<size_t>(Address - Base);
        const size_t count = std::min(Size, Bytes.size() - offset);
        std::memcpy(Buffer, Bytes.data() + offset, count);
        return count;
    }

  private:
    uint64_t Base;
    std::span<const uint8_t> Bytes;
};

}  // namespace zivovaduv
