/*
 * Tests the PNG path of a report picture. An RGB image is reduced to at most 256 colours by
 * QuantizeImage and written by WritePNG. The result is then checked three ways: the pngcheck tool
 * must accept it, Qt's decoder must return the exact source pixels, and its chunks are walked to
 * check their order and sizes. The octree quantiser is also tested alone, to show it never holds
 * more than 256 leaves while colours are added.
 */
#include "exception/report/png/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "exception/report/png/octree_quantizer.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

// One PNG chunk as Chunks finds it: its four-letter type and the length of its data.
struct TChunk {
    std::string Type;
    std::uint32_t Size;
};

// PNG stores every length and size big-endian.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::vector<TChunk> Chunks(const std::vector<std::uint8_t>& png) {
    std::vector<TChunk> chunks;
    // The walk starts after the 8-byte signature. Each chunk takes 12 + size bytes: 4 for the
    // length, 4 for the type, the data, then 4 for the CRC. The loop stops once fewer than 12
    // bytes remain.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t size = BigEndian32(&png[at]);
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8), size});
        at += 12 + size;
    }
    return chunks;
}

// Writes the bytes to a temporary file and runs pngcheck on it with stderr merged into the output.
// status is pclose's wait status, which is 0 when pngcheck exits with 0.
std::string RunPngcheck(const std::vector<std::uint8_t>& png, int& status) {
    const fs::path file =
        fs::temp_directory_path() / ("zd_png_" + std::to_string(getpid()) + ".png");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    FILE* pipe = popen(("pngcheck -v '" + file.string() + "' 2>&1").c_str(), "r");
    std::string output;
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        output.append(chunk, count);
    }
    status = pclose(pipe);
    fs::remove(file);
    return output;
}

// Writes the picture through the quantiser and the writer, then reads it back with Qt's PNG
// reader (libpng) and compares every pixel; pngcheck must accept the file too.
std::vector<std::uint8_t> CheckRoundTrip(const TRgbImage& source) {
    const TIndexedImage indexed = QuantizeImage(source);
    std::vector<std::uint8_t> png;
    WritePNG(indexed, png);

    int status = 0;
    const std::string report = RunPngcheck(png, status);
    EXPECT_EQ(status, 0) << report;

    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(decoded.width(), source.Width);
    EXPECT_EQ(decoded.height(), source.Height);
    int wrong = 0;
    for (int y = 0; y < source.Height && y < decoded.height(); ++y) {
        for (int x = 0; x < source.Width && x < decoded.width(); ++x) {
            // Qt's pixel carries an alpha byte in the top 8 bits, while source pixels are plain
            // 0xRRGGBB, so the alpha is masked off before comparing.
            wrong += (decoded.pixel(x, y) & 0xFFFFFF) != source.At(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);

    const std::vector<TChunk> chunks = Chunks(png);
    EXPECT_GE(chunks.size(), 4u);
    if (chunks.size() >= 4) {
        EXPECT_EQ(chunks[0].Type, "IHDR");
        EXPECT_EQ(chunks[1].Type, "PLTE");
        // 768 bytes is 256 entries of 3 bytes each: the palette is written full, whatever number
        // of colours is used.
        EXPECT_EQ(chunks[1].Size, 768u);
        EXPECT_EQ(chunks.back().Type, "IEND");
        // The offset is the 8-byte signature, plus the 8 bytes of IHDR length and type, plus 8
        // bytes of width and height. That puts the bit depth at byte 24 and the colour type at
        // byte 25.
        EXPECT_EQ(png[8 + 8 + 8], 8);  // bit depth
        EXPECT_EQ(png[8 + 8 + 9], 3);  // palette colour
    }
    return png;
}

// Draws `colors` random RGB values and fills the image from them, with a fixed seed so every run
// sees the same picture. Duplicate draws can leave fewer distinct colours than asked for.
TRgbImage RandomImage(int width, int height, int colors, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> palette(colors);
    for (auto& color : palette) {
        color = random() & 0xFFFFFF;
    }
    TRgbImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.Pixels.push_back(palette[random() % colors]);
    }
    return image;
}

TEST(TPngWriterTest, DecodesToTheExactPixels) {
    struct TCase {
        const char* Name;
        TRgbImage Image;
    };
    // A 16 × 16 ramp in which red takes every value from 0 to 255 once, so all 256 pixels are
    // distinct and the palette is exactly full.
    TRgbImage ramp{16, 16, {}};
    for (std::uint32_t i = 0; i < 256; ++i) {
        ramp.Pixels.push_back(i << 16 | (255 - i) << 8 | (i * 7 & 0xFF));
    }
    const TCase cases[] = {
        {"one pixel", {1, 1, {0x123456}}},
        {"one pixel wide", {1, 5, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}}},
        {"black and white", {3, 2, {0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0}}},
        {"256 distinct colours", ramp},
        {"odd size, 200 colours", RandomImage(37, 23, 200, 1)},
        {"near colours", {4, 1, {0x808080, 0x808081, 0x818080, 0x808180}}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        CheckRoundTrip(test.Image);
    }
}

TEST(TPngWriterTest, UnusedPaletteEntriesAreBlack) {
    const TIndexedImage indexed = QuantizeImage({2, 1, {0x102030, 0x405060}});
    EXPECT_EQ(indexed.RowSize, 4);
    std::vector<std::uint8_t> png;
    WritePNG(indexed, png);
    // The palette data starts at byte 41: the 8-byte signature, then 25 bytes of IHDR (12 bytes of
    // framing plus 13 of data), then the PLTE length and type.
    const std::size_t palette = 8 + 25 + 8;
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + palette, png.begin() + palette + 6),
              (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
    // The two colours fill the first 6 bytes, and the other 762 palette bytes must be zero.
    for (std::size_t i = palette + 6; i < palette + 768; ++i) {
        ASSERT_EQ(png[i], 0) << i;
    }
}

TEST(TPngWriterTest, LongImageSplitsIntoSeveralIdatChunks) {
    // 640 × 1200 pixels drawn from 256 random colours compress poorly, which yields at least three
    // IDAT chunks. Every chunk but the last must be exactly kPngIdatChunkSize.
    const std::vector<std::uint8_t> png = CheckRoundTrip(RandomImage(640, 1200, 256, 7));
    std::vector<std::uint32_t> idat;
    for (const TChunk& chunk : Chunks(png)) {
        if (chunk.Type == "IDAT") {
            idat.push_back(chunk.Size);
        }
    }
    ASSERT_GE(idat.size(), 3u);
    for (std::size_t i = 0; i + 1 < idat.size(); ++i) {
        EXPECT_EQ(idat[i], kPngIdatChunkSize);
    }
    EXPECT_GT(idat.back(), 0u);
    EXPECT_LE(idat.back(), kPngIdatChunkSize);
}

TEST(TOctreeQuantizerTest, FoldsTheDeepestNodesBeyond256Colours) {
    // 512 colours in 2 x 2 blocks that differ only in the lowest bit of red and green: each
    // block shares one deepest inner node, so folding keeps every colour within one step.
    TRgbImage image{512, 1, {}};
    // 256 reds × 2 greens gives 512 colours, all with the same blue.
    for (std::uint32_t red = 0; red < 256; ++red) {
        for (std::uint32_t green = 0; green < 2; ++green) {
            image.Pixels.push_back(red << 16 | green << 8 | 0x40);
        }
    }
    TOctreeQuantizer quantizer;
    for (const std::uint32_t pixel : image.Pixels) {
        quantizer.AddColor(pixel);
        // Checked after every single colour, so the tree must fold nodes during insertion rather
        // than only at the end.
        ASSERT_LE(quantizer.LeafCount(), 256);
    }
    const TIndexedImage indexed = QuantizeImage(image);
    for (int x = 0; x < image.Width; ++x) {
        const std::uint32_t pixel = image.At(x, 0);
        const TRgb chosen = indexed.Palette[indexed.Indices[x]];
        EXPECT_LE(std::abs(static_cast<int>(pixel >> 16) - chosen.Red), 1) << x;
        EXPECT_LE(std::abs(static_cast<int>(pixel >> 8 & 0xFF) - chosen.Green), 1) << x;
        EXPECT_EQ(chosen.Blue, 0x40);
    }
}

}  // namespace
}  // namespace zivovaduv
