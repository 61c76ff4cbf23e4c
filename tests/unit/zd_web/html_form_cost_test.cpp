// A tracker's answer may hold as much as a web answer may (16 MiB) of unclosed tags and bare
// "&": the form readers go over it in one pass, where reading each unclosed tag to the end of
// the page would hold the report for hours.
#include <gtest/gtest.h>

#include <string>

#include "exception/report/net/net_deadlines.h"
#include "exception/report/web/html_form.h"

namespace zivovaduv {
namespace {

TEST(HTMLForm, ALargestPageOfUnclosedTagsIsReadInOnePass) {
    const std::string tags = "<INPUT name=x value=1 <select name=y <option value=2 &&& ";
    std::string page;
    page.reserve(kMaxWebAnswerBytes);
    while (page.size() + tags.size() < kMaxWebAnswerBytes - 64) {
        page += tags;
    }
    page += "<input name=\"token\" value=\"abc\">";
    EXPECT_EQ(FindInputValue(page, "token"), "abc");
    EXPECT_EQ(FindTextareaValue(page, "description"), std::nullopt);
    EXPECT_EQ(FindSelectedValue(page, "project_id"), std::nullopt);
    EXPECT_EQ(FindOptionByText(page, "category", "Farmacia"), std::nullopt);
    EXPECT_EQ(DecodeHTMLEntities(page).size(), page.size());
}

}  // namespace
}  // namespace zivovaduv
