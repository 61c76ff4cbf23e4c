#pragma once

#include <string>
#include <string_view>

// The general, assembler and CPU pages of the detailed dialog as coloured RTF documents.
namespace zivovaduv {

struct TRTFPageFont {
    int Charset = 0;
    std::string Name = "Lucida Console";
    int HalfPoints = 16;
    // Pixel width of 21 "-" in the dialog font: the tab stop of the register lines, in twips.
    int RegisterTabTwips = 1890;
};

std::string RTFEscape(std::string_view text);

std::string GeneralToRTF(std::string_view text, const TRTFPageFont& font = {});
std::string AssemblerToRTF(std::string_view text, const TRTFPageFont& font = {});
std::string CPUToRTF(std::string_view text, const TRTFPageFont& font = {});

}  // namespace zivovaduv
