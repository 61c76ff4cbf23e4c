// Map text from a damaged or hostile file: parsing and every lookup must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exception/base/debuginfo/map_scanner.h"
#include "lookup_all.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zivovaduv::TELMapScanner scanner(std::string(reinterpret_cast<const char*>(data), size));
    zivovaduv::fuzzing::LookUpAll(scanner, data, size);
    for (uint32_t va = 0; va < 0x400; va += 0x10) {
        scanner.ProcNameFromAddr(va);
        scanner.LineNumberFromAddr(va);
    }
    return 0;
}
