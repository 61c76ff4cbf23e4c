// Reads arbitrary stored-data blocks. A block that parses must answer every lookup without
// reading outside itself: each range start and end, and addresses taken from the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "exception/base/debugdata/stored_data.h"
#include "exception/base/debuginfo/byte_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = zivovaduv::TStoredDebugData::Parse(
        zivovaduv::TByteBlock(std::vector<std::uint8_t>(data, data + size)));
    if (!parsed) {
        return 0;
    }
    for (size_t at = 0; at + sizeof(std::uint64_t) <= size; at += 8) {
        std::uint64_t address;
        std::memcpy(&address, data + at, sizeof address);
        for (const std::uint64_t probe : {address, address - 1, address + 1, address & 0xFFFF}) {
            if (const auto location = parsed->Lookup(probe)) {
                volatile std::size_t sink = location->ProcName.size() + location->UnitName.size();
                (void)sink;
            }
        }
    }
    for (std::uint32_t offset = 0; offset < 64; ++offset) {
        volatile std::size_t sink = parsed->NameAt(offset).size();
        (void)sink;
    }
    return 0;
}
