#include "exception/report/screenshot/image_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace zivovaduv {
namespace {

// The picture as rows of characters: "." for the background, "R" for the frame colour.
std::string Picture(const TRgbImage& image) {
    std::string rows;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            rows += image.At(x, y) == kFocusFrameColor ? 'R' : '.';
        }
        rows += '\n';
    }
    return rows;
}

TRgbImage Blank(int width, int height) {
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
}

TEST(TImageMarksTest, FocusFrames) {
    struct TCase {
        TScreenRect Rect;
        const char* Expected;
    } const cases[] = {
        {{1, 1, 7, 6},
         "........\n"
         ".RRRRRR.\n"
         ".RRRRRR.\n"
         ".RR..RR.\n"
         ".RRRRRR.\n"
         ".RRRRRR.\n"
         "........\n"},
        // Partly outside the picture: only the visible part is drawn.
        {{-3, 4, 3, 12},
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         "RRR.....\n"
         "RRR.....\n"
         ".RR.....\n"},
        // Three pixels wide: the inner frame is one column.
        {{5, 0, 8, 3},
         ".....RRR\n"
         ".....RRR\n"
         ".....RRR\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"},
        {{2, 2, 2, 5}, "........\n........\n........\n........\n........\n........\n........\n"},
    };
    for (const TCase& test : cases) {
        TRgbImage image = Blank(8, 7);
        DrawFocusFrames(image, test.Rect);
        EXPECT_EQ(Picture(image), test.Expected) << test.Rect.Left << "," << test.Rect.Top;
    }
}

TEST(TImageMarksTest, CursorBlendsPremultipliedPixels) {
    TRgbImage image = Blank(3, 2);
    image.Pixels.assign(6, 0x204060);
    const std::uint32_t cursor[] = {
        0xFF000000, 0x00000000,  // opaque black, fully clear
        0x80808080, 0x80400000,  // half white, half dark red
    };
    DrawCursor(image, 1, 0, 2, 2, cursor);
    EXPECT_EQ(image.At(0, 0), 0x204060u);
    EXPECT_EQ(image.At(1, 0), 0x000000u);
    EXPECT_EQ(image.At(2, 0), 0x204060u);
    EXPECT_EQ(image.At(1, 1), 0x8F9FAFu);
    EXPECT_EQ(image.At(2, 1), 0x4F1F2Fu);

    // A cursor hanging over the edges is cut, not written outside the picture.
    TRgbImage small = Blank(2, 2);
    const std::vector<std::uint32_t> big(16, 0xFFFFFFFF);
    DrawCursor(small, -1, -1, 4, 4, big.data());
    EXPECT_EQ(small.Pixels, std::vector<std::uint32_t>(4, 0xFFFFFF));
}

}  // namespace
}  // namespace zivovaduv
