// TD32 data. The input is read as it is, and once more with its leading and trailing
// signatures and trailing size repaired so that mutations reach the directories and
// subsections behind the block checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "exception/base/debuginfo/td32_scanner.h"
#include "lookup_all.h"

namespace {

void Scan(const std::vector<uint8_t>& bytes) {
    const zivovaduv::TELTD32InfoScanner scanner(bytes);
    if (scanner.ValidData()) {
        zivovaduv::fuzzing::LookUpAll(scanner, bytes.data(), bytes.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    Scan(input);
    if (size >= 16) {
        std::vector<uint8_t> repaired = input;
        std::memcpy(repaired.data(), "FB09", 4);
        std::memcpy(repaired.data() + size - 8, "FB09", 4);
        for (size_t i = 0; i < 4; ++i) {
            repaired[size - 4 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        Scan(repaired);
    }
    zivovaduv::UndecorateTD32Name(std::string_view(reinterpret_cast<const char*>(data), size),
                                  "Unit1");
    return 0;
}
