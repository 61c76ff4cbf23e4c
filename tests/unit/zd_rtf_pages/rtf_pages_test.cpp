/*
 * Checks the converters that turn report pages into RTF: three sample pages against stored RTF
 * files, escaping of RTF's special characters, and that empty input still gives a complete
 * document built from the given TRTFPageFont.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "exception/report/rtf_pages/rtf_pages.h"

namespace zivovaduv {
namespace {

// A missing golden file yields an empty string, which the ASSERT in GoldenTexts catches for each
// input.
std::string Golden(const std::string& name) {
    std::ifstream file(std::string(VELKORAN_SOURCE_DIR) + "/tests/unit/zd_rtf_pages/golden/" + name,
                       std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The pages of a sample report match their stored RTF byte for byte.
TEST(RTFPages, GoldenTexts) {
    struct Page {
        const char* Name;
        std::string (*Convert)(std::string_view, const TRTFPageFont&);
    };
    for (const Page& page : {Page{"general", GeneralToRTF}, Page{"assembler", AssemblerToRTF},
                             Page{"cpu", CPUToRTF}}) {
        const std::string input = Golden(std::string(page.Name) + ".txt");
        ASSERT_FALSE(input.empty()) << page.Name;
        EXPECT_EQ(page.Convert(input, {}), Golden(std::string(page.Name) + ".rtf")) << page.Name;
    }
}

TEST(RTFPages, BracesAndBackslashesAreText) {
    // Braces and backslashes get a backslash in front, and each CR LF becomes \par followed by the
    // CR LF itself.
    EXPECT_EQ(RTFEscape("a{b}\\c\r\nd"), "a\\{b\\}\\\\c\\par\r\nd");
    const std::string rtf = GeneralToRTF("ZivovaDuv 6.0.6\r\n  1.4 Parameters : \"{x}\"");
    EXPECT_NE(rtf.find("\\{x\\}"), std::string::npos);
}

TEST(RTFPages, EmptyReportIsAWholeDocument) {
    TRTFPageFont font;
    font.Charset = 238;
    font.Name = "Courier New";
    font.HalfPoints = 20;
    for (auto convert : {GeneralToRTF, AssemblerToRTF, CPUToRTF}) {
        const std::string rtf = convert("", font);
        EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern"
                            "\\fprq1\\fcharset238 Courier New;}}\r\n",
                            0),
                  0u);
        EXPECT_NE(rtf.find("\\f0\\fs20\r\n"), std::string::npos);
        EXPECT_EQ(rtf.back(), '}');
        // The counter skips the character after each backslash so escaped braces don't count;
        // ending at 0 means every opened group is closed.
        int depth = 0;
        for (std::size_t i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\') {
                ++i;
            } else if (rtf[i] == '{') {
                ++depth;
            } else if (rtf[i] == '}') {
                --depth;
            }
        }
        EXPECT_EQ(depth, 0);
    }
}

}  // namespace
}  // namespace zivovaduv
