#pragma once

#include <cstddef>
#include <cstdint>

namespace zivovaduv {

// The CRC-32 of PNG chunks (reflected polynomial 0xEDB88320). The writer keeps its own table,
// built on first use, so a chunk never depends on which zlib the process happens to load.
// Start with the default and feed the pieces of one chunk in order.
std::uint32_t PngCrcUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

inline constexpr std::uint32_t kPngCrcStart = 0xFFFFFFFFu;
inline std::uint32_t PngCrcFinish(std::uint32_t crc) {
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace zivovaduv
