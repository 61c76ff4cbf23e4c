#include "exception/report/xml/xml_item.h"

#include <gtest/gtest.h>

namespace zivovaduv {
namespace {

TEST(XMLItem, RendersIndentedWithSelfClosingEmptyElements) {
    TXMLItem doc("Doc");
    TXMLItem& log = doc.AddChild("Log");
    log.AddAttribute("Version", "6.0.6");
    log.AddChild("General");
    TXMLItem& text = log.AddChild("Note");
    text.Text = "inline";
    EXPECT_EQ(&log.Children[0], &log.Children[0].Parent->Children[0]);
    EXPECT_EQ(doc.Render(),
              "<Doc>\r\n"
              "  <Log Version=\"6.0.6\">\r\n"
              "    <General/>\r\n"
              "    <Note>inline</Note>\r\n"
              "  </Log>\r\n"
              "</Doc>\r\n");
}

TEST(XMLItem, EscapesEachCharacterOfTheCodePageByItsUnicodeNumber) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a\"b", "a&#034;b"},
        {"<&>'", "&#060;&#038;&#062;&#039;"},
        {"tab\tcr\rlf\n", "tab&#009;cr&#013;lf&#010;"},
        {std::string("nul\0bell\x07", 9), "nul bell "},
        {"del\x7F", "del&#127;"},
        {"Farm\xE1"
         "cia",
         "Farm&#225;cia"},
        // Every byte is one character of the code page, also where the bytes would read as
        // UTF-8.
        {"Farm\xC3\xA1", "Farm&#195;&#161;"},
        {"\x80 \x9F", "&#8364; &#376;"},
        {"\x81\x8D", "&#129;&#141;"},  // undefined in the code page: kept as controls
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XMLEscape(c.text), c.escaped) << c.text;
    }
}

}  // namespace
}  // namespace zivovaduv
