/*
 * Appends bytes to one growing buffer through chained calls, so a test can spell out an expected
 * options image field by field. Wider numbers are built from u8 with the lowest byte first, and
 * str reuses i32 for its length prefix. Every method therefore ends in the single push_back of u8.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Builds option images by hand: little-endian numbers, strings as a 32-bit length and
// bytes XOR 0x3D.
class ImageBuilder {
  public:
    ImageBuilder& u8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    ImageBuilder& u16(std::uint16_t value) { return u8(value & 0xFF).u8(value >> 8); }
    ImageBuilder& i32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        // Converting to unsigned first keeps the shifts defined for negative values, so -1 becomes
        // four 0xFF bytes.
        return u16(bits & 0xFFFF).u16(bits >> 16);
    }
    ImageBuilder& raw(std::initializer_list<std::uint8_t> values) {
        bytes_.insert(bytes_.end(), values);
        return *this;
    }
    ImageBuilder& str(std::string_view text) {
        // The prefix counts the source bytes, so an empty string is just four zero bytes.
        i32(static_cast<std::int32_t>(text.size()));
        for (char c : text) {
            u8(static_cast<std::uint8_t>(c) ^ 0x3D);
        }
        return *this;
    }
    ImageBuilder& strs(int count, std::string_view text) {
        for (int i = 0; i < count; ++i) {
            str(text);
        }
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};
