/*
 * Computes the 16-bit CRC declared in crc16.h one byte at a time, using a 256-entry table that is
 * built at compile time.
 */
#include "exception/base/crypto/crc16.h"

#include <array>

namespace zivovaduv {

namespace {

constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned index = 0; index < 256; ++index) {
        unsigned crc = index << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        table[index] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::uint16_t CRC16(std::string_view text) {
    std::uint16_t crc = 0;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // The table entry for the input byte XORed with the register's high byte stands in for
        // that byte's eight bit steps, while the low byte shifts up.
        crc = static_cast<std::uint16_t>(kTable[byte ^ (crc >> 8)] ^ (crc << 8));
    }
    return crc;
}

}  // namespace zivovaduv
