/*
 * Turns any byte range into lowercase hex text, two digits per byte, with the high half first.
 */
#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv::testing {

template <typename Bytes>
std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        // The cast keeps a negative char from indexing outside the digit table.
        const auto value = static_cast<std::uint8_t>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 15];
    }
    return text;
}

}  // namespace zivovaduv::testing
