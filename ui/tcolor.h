#pragma once

namespace velkoran {

// Colours as the system stores them: 0x00BBGGRR, or a system colour (0xFF0000nn, the number
// of the Windows colour element) for the colours that follow the desktop's scheme.
using TColor = int;

inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);

}  // namespace velkoran
