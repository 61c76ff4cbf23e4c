// JCL debug data and the ELF file that may carry them. The input is read as it is, as an
// ELF file, and once more with a repaired header (signature, version, size and no checksum)
// so that mutations reach the tables and names behind the header checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/debuginfo/jcl_debug_scanner.h"
#include "lookup_all.h"

namespace {

void Scan(std::vector<uint8_t> bytes) {
    const zivovaduv::TELBinDebugScanner scanner(std::move(bytes));
    if (scanner.ValidFormat()) {
        zivovaduv::fuzzing::LookUpAll(scanner, nullptr, 0);
        for (uint32_t offset = 0; offset < 64; ++offset) {
            scanner.NameAt(offset);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scan(std::vector<uint8_t>(data, data + size));

    const auto readAt = [data, size](uint64_t offset, std::span<uint8_t> out) {
        if (offset > size || out.size() > size - offset) {
            return false;
        }
        if (!out.empty()) {
            std::memcpy(out.data(), data + offset, out.size());
        }
        return true;
    };
    if (const auto place = zivovaduv::FindElfSection(size, readAt, "JCLDEBUG")) {
        Scan(std::vector<uint8_t>(data + place->Offset, data + place->Offset + place->Size));
    }

    std::vector<uint8_t> repaired(data, data + size);
    repaired.resize(std::max<size_t>(36, (size + 3) / 4 * 4));
    std::memcpy(repaired.data(), "JDBG\x01", 5);
    repaired[33] = 0;
    Scan(std::move(repaired));
    return 0;
}
