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

TEST(XMLItem, EscapesCharactersNotBytes) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a\"b", "a&#034;b"},
        {"<&>'", "&#060;&#038;&#062;&#039;"},
        {"tab\tcr\rlf\n", "tab&#009;cr&#013;lf&#010;"},
        {std::string("nul\0bell\x07", 9), "nul bell "},
        {"del\x7F", "del&#127;"},
        {"Farm\xC3\xA1"
         "cia",
         "Farm&#225;cia"},  // UTF-8
        {"Farm\xE1"
         "cia",
         "Farm&#225;cia"},  // Windows-1252
        {"\x80 \xE2\x82\xAC", "&#8364; &#8364;"},
        {"\xEF\xBF\xBE", " "},  // U+FFFE is no XML character
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"\xED\xA0\x80", "&#237;&#160;&#8364;"},  // an encoded surrogate is no UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XMLEscape(c.text), c.escaped) << c.text;
    }
}

}  // namespace
}  // namespace zivovaduv
