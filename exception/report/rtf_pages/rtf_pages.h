#pragma once

#include <string>
#include <string_view>

// The general, assembler and CPU pages of the detailed dialog as coloured RTF documents.
namespace zivovaduv {

struct TRTFPageFont {
    int Charset = 0;
    std::string Name = "Lucida Console";
    int HalfPoints = 16;
    // The tab stop of the CPU page, in twips: the width in the page font of as many "-" as
    // there are characters before the second column of its lines
    // (cpu_layout::kSecondColumn).
    int ColumnTabTwips = 3330;
};

std::string RTFEscape(std::string_view text);

std::string GeneralToRTF(std::string_view text, const TRTFPageFont& font = {});
std::string AssemblerToRTF(std::string_view text, const TRTFPageFont& font = {});
std::string CPUToRTF(std::string_view text, const TRTFPageFont& font = {});

}  // namespace zivovaduv
