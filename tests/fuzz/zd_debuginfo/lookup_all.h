#pragma once

#include <cstddef>
#include <cstdint>

#include "exception/base/debuginfo/debug_scanner.h"

namespace zivovaduv::fuzzing {

// Asks every lookup for the first code offsets and for offsets taken from the input, so
// that the tables built from damaged data are searched too.
inline void LookUpAll(const TELDebugScanner& scanner, const uint8_t* data, size_t size) {
    const auto lookUp = [&scanner](uint32_t va) {
        scanner.ModuleNameFromAddr(va);
        scanner.ProcNameFromAddr(va);
        scanner.LineNumberFromAddr(va);
        scanner.SourceNameFromAddr(va);
    };
    for (uint32_t va = 0; va < 8; ++va) {
        lookUp(va);
    }
    lookUp(0xFFFFFFFF);
    for (size_t at = 0; at + 4 <= size && at < 64; at += 4) {
        lookUp(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
               static_cast<uint32_t>(data[at + 3]) << 24);
    }
}

}  // namespace zivovaduv::fuzzing
