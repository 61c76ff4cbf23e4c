/*
 * Builds a growing byte buffer in little-endian order for the fixture writers. The U8 to U64
 * methods append fixed widths, while Text and Append copy raw bytes. PatchU32 rewrites four bytes
 * already written, so a caller can record Size() as a field's position, write a placeholder and
 * fill it in once later data fixes its value.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zivovaduv::fixtures {

// Little-endian bytes for the fixture writers.
class TByteWriter {
  public:
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void U64(uint64_t value) { Put(value, 8); }
    void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Append(const std::vector<uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

    // Overwrites a 32-bit value written before, once its value is known.
    void PatchU32(size_t position, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // The caller must keep position + 4 <= Size(). operator[] does no bounds check, so a
            // field that was never written cannot be patched.
            bytes_[position + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

  private:
    // Lowest byte first, and bits above width are dropped: Put(0x1234, 2) appends 0x34 then 0x12.
    void Put(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace zivovaduv::fixtures
