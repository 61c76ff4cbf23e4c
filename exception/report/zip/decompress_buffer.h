#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zivovaduv {

// Inflates a zlib stream whose decompressed size is not stored. The output starts at the input
// size rounded up to 256 bytes and grows by that step. Damaged data, a stream that stops
// early, a stream that needs a preset dictionary and memory failures raise EZLibError rather
// than passing off broken data as a result.
std::vector<std::uint8_t> ZDecompressBuffer(const void* input, std::size_t inputSize);

}  // namespace zivovaduv
