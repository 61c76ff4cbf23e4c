/*
 * Builds the 256-entry CRC table once, on first call, and folds bytes into a running CRC one at a
 * time.
 */
#include "exception/report/png/png_crc.h"

#include <array>

namespace zivovaduv {

namespace {

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> built{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            built[n] = c;
        }
        return built;
    }();
    return table;
}

}  // namespace

std::uint32_t PngCrcUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    const auto& table = CrcTable();
    for (std::size_t i = 0; i < size; ++i) {
        // The low byte of the CRC, xored with the data byte, picks the table entry for the next
        // eight bits.
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

}  // namespace zivovaduv
