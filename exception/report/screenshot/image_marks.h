#pragma once

#include <cstdint>

#include "exception/report/gui/gui_adapter.h"
#include "exception/report/png/indexed_image.h"

// What the screenshot draws over the captured picture.
namespace zivovaduv {

inline constexpr std::uint32_t kFocusFrameColor = 0xFF0000;

// Two nested one-pixel frames in pure red along the inside edge of Rect (picture
// coordinates); the parts outside the picture are left out.
void DrawFocusFrames(TRgbImage& image, const TScreenRect& rect);

// Lays a cursor picture over the image with its top left corner at (Left, Top). Pixels are
// 0xAARRGGBB with the colour already multiplied by alpha, as the X server hands them out.
void DrawCursor(TRgbImage& image, int left, int top, int width, int height,
                const std::uint32_t* pixels);

}  // namespace zivovaduv
