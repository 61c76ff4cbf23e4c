/*
 * Standard Base64 with the + and / alphabet and = padding. Encoding packs each three bytes into a
 * 24-bit group and writes four six-bit letters. Decoding reverses this through a lookup table
 * built at compile time, then trims the result to the length the padding implies.
 */
#include "exception/base/crypto/base64.h"

#include <array>
#include <cstdint>

namespace zivovaduv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> MakeValues() {
    std::array<std::uint8_t, 256> values{};
    // Bytes outside the alphabet keep the value 0 from the zeroed table.
    for (std::uint8_t value = 0; value < 64; ++value) {
        values[static_cast<std::uint8_t>(kAlphabet[value])] = value;
    }
    return values;
}

constexpr std::array<std::uint8_t, 256> kValues = MakeValues();

std::uint32_t ValueOf(char c) {
    return kValues[static_cast<std::uint8_t>(c)];
}

}  // namespace

std::size_t Base64EncodedLength(std::size_t length) {
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    return (length + 2) / 3 * 4;
}

std::size_t Base64DecodedLength(std::string_view text) {
    const std::size_t length = text.size();
    // An empty text or one whose length is no multiple of four gives 0, so decoding it yields an
    // empty string.
    if (length == 0 || length % 4 != 0) {
        return 0;
    }
    std::size_t decoded = length / 4 * 3;
    // Two pads mean one byte in the last group: QQ== gives 3 - 2 = 1.
    if (text[length - 2] == '=') {
        decoded -= 2;
    } else if (text[length - 1] == '=') {
        decoded -= 1;
    }
    return decoded;
}

std::string Base64EncodeBuffer(const void* buffer, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::string text;
    text.reserve(Base64EncodedLength(length));
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t count = length - i < 3 ? length - i : 3;
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (count > 1) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        if (count > 2) {
            group |= bytes[i + 2];
        }
        // One byte M (77) gives group 0x4D0000, indexes 19 and 16, and the text TQ==.
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 63];
        text += count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += count > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::string Base64EncodeString(std::string_view bytes) {
    return Base64EncodeBuffer(bytes.data(), bytes.size());
}

std::string Base64DecodeString(std::string_view text) {
    const std::size_t decodedLength = Base64DecodedLength(text);
    std::string bytes;
    bytes.reserve(decodedLength);
    // Only whole four-character groups are read; each adds three bytes before the final trim.
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        const std::uint32_t group = ValueOf(text[i]) << 18 | ValueOf(text[i + 1]) << 12 |
                                    ValueOf(text[i + 2]) << 6 | ValueOf(text[i + 3]);
        bytes += static_cast<char>(group >> 16);
        bytes += static_cast<char>(group >> 8);
        bytes += static_cast<char>(group);
    }
    // The padding of the last group only shortens the result; "=" elsewhere counts as 0.
    bytes.resize(decodedLength);
    return bytes;
}

}  // namespace zivovaduv
