#pragma once

#include <cstdint>
#include <vector>

#include "exception/report/png/indexed_image.h"

namespace zivovaduv {

// Largest amount of deflate data one IDAT chunk carries; the compressor's output buffer has
// this size and each time it fills it becomes a chunk.
inline constexpr std::size_t kPngIdatChunkSize = 262143;

// Appends Image as a PNG file to Stream: 8-bit palette colour (type 3) with all 256 palette
// entries, no interlace, each row with filter byte 0, deflated at level 9 in the zlib format.
// Raises EZLibError when the compressor fails.
void WritePNG(const TIndexedImage& image, std::vector<std::uint8_t>& stream);

}  // namespace zivovaduv
