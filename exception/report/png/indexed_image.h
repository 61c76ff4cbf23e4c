#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zivovaduv {

struct TRgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TRgb&) const = default;
};

// A picture as 0xRRGGBB values, rows from the top.
struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// An 8-bit palette picture, rows from the top. Each row takes RowSize bytes, the width
// rounded up to a multiple of 4 as bitmaps lay them out; only the first Width are pixels.
struct TIndexedImage {
    int Width = 0;
    int Height = 0;
    int RowSize = 0;
    std::vector<std::uint8_t> Indices;
    std::array<TRgb, 256> Palette{};

    static int RowSizeFor(int width) { return (width + 3) & ~3; }
};

}  // namespace zivovaduv
