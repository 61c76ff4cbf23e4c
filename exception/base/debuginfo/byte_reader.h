#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zivovaduv {

// Sequential little-endian reader over bytes that came from a file. Every read is checked
// against the end of the data; the first read that does not fit marks the reader failed,
// and from then on every read gives zero, so a record can be read field by field and
// checked once with Ok().
class TByteReader {
  public:
    explicit TByteReader(std::span<const uint8_t> data) : data_(data) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return position_; }
    size_t Size() const { return data_.size(); }

    // Moves to an absolute position; a position past the end fails the reader.
    TByteReader& Seek(uint64_t position) {
        if (!ok_ || position > data_.size()) {
            ok_ = false;
        } else {
            position_ = static_cast<size_t>(position);
        }
        return *this;
    }

    TByteReader& Skip(uint64_t count) { return Seek(position_ + count); }

    uint8_t U8() { return static_cast<uint8_t>(Read(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Read(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Read(4)); }
    uint64_t U64() { return Read(8); }

    // The next `count` bytes as text; empty (and failed) when they are not all there.
    std::string_view Text(uint64_t count) {
        if (!Fits(count)) {
            ok_ = false;
            return {};
        }
        std::string_view text(reinterpret_cast<const char*>(data_.data() + position_),
                              static_cast<size_t>(count));
        position_ += static_cast<size_t>(count);
        return text;
    }

  private:
    bool Fits(uint64_t count) const { return ok_ && count <= data_.size() - position_; }

    uint64_t Read(unsigned width) {
        if (!Fits(width)) {
            ok_ = false;
            return 0;
        }
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            value |= static_cast<uint64_t>(data_[position_ + i]) << (8 * i);
        }
        position_ += width;
        return value;
    }

    std::span<const uint8_t> data_;
    size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace zivovaduv
