#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zivovaduv {

// Bytes that stay where they are while any copy of the block lives: held in memory, or a
// read-only mapping of part of a file, whose pages are read from the file when first touched.
class TByteBlock {
  public:
    TByteBlock() = default;
    explicit TByteBlock(std::vector<std::uint8_t> bytes);

    // `size` bytes from `offset` of an open file; none when they cannot be mapped.
    static std::optional<TByteBlock> MapFile(int descriptor, std::uint64_t offset,
                                             std::uint64_t size);

    std::span<const std::uint8_t> Bytes() const { return bytes_; }

  private:
    std::shared_ptr<const void> keeper_;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace zivovaduv
