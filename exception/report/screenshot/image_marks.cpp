/*
 * Marks a screenshot with a two-pixel frame around the focused rectangle and with a mouse cursor
 * blended over the picture. Both clip to the image, so a shape partly outside draws only its
 * visible part.
 */
#include "exception/report/screenshot/image_marks.h"

#include <algorithm>

namespace zivovaduv {

namespace {

void Put(TRgbImage& image, int x, int y, std::uint32_t color) {
    if (x >= 0 && y >= 0 && x < image.Width && y < image.Height) {
        image.Pixels[static_cast<std::size_t>(y) * image.Width + x] = color;
    }
}

// Right and Bottom are exclusive: Left 0, Top 0, Right 4, Bottom 3 draws rows 0 and 2 and columns
// 0 and 3. An empty rectangle draws nothing.
void Frame(TRgbImage& image, const TScreenRect& rect) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) {
        return;
    }
    for (int x = rect.Left; x < rect.Right; ++x) {
        Put(image, x, rect.Top, kFocusFrameColor);
        Put(image, x, rect.Bottom - 1, kFocusFrameColor);
    }
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        Put(image, rect.Left, y, kFocusFrameColor);
        Put(image, rect.Right - 1, y, kFocusFrameColor);
    }
}

}  // namespace

void DrawFocusFrames(TRgbImage& image, const TScreenRect& rect) {
    Frame(image, rect);
    // The inner frame is inset by one pixel, so a rectangle two pixels wide gets none.
    Frame(image, {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
}

void DrawCursor(TRgbImage& image, int left, int top, int width, int height,
                const std::uint32_t* pixels) {
    for (int row = 0; row < height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= image.Height) {
            continue;
        }
        for (int column = 0; column < width; ++column) {
            const int x = left + column;
            if (x < 0 || x >= image.Width) {
                continue;
            }
            const std::uint32_t source = pixels[static_cast<std::size_t>(row) * width + column];
            // Pixels are row-major, Width per row, with alpha in the top byte. Each channel is
            // added to the backdrop scaled by 255 minus alpha and capped at 255: alpha 255
            // replaces the pixel, alpha 0 adds to it, and the result's top byte is 0.
            const std::uint32_t alpha = source >> 24;
            std::uint32_t& target = image.Pixels[static_cast<std::size_t>(y) * image.Width + x];
            std::uint32_t blended = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t over = source >> shift & 0xFF;
                const std::uint32_t under = target >> shift & 0xFF;
                blended |= std::min<std::uint32_t>(255, over + under * (255 - alpha) / 255)
                           << shift;
            }
            target = blended;
        }
    }
}

}  // namespace zivovaduv
