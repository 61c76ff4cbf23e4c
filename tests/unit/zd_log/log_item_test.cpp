/*
 * Tests TLogItem::Reformat. It numbers fields as "section.position" and sets each section under
 * its header and a dash line as long as the section's longest line. It aligns the colons within
 * each section and leaves out hidden fields and empty sections, while their numbers still count.
 */
#include "exception/report/log/log_item.h"

#include <gtest/gtest.h>

namespace zivovaduv {
namespace {

TEST(LogItem, AlignsEachSectionOnItsOwnAndKeepsNumbersOfHiddenFields) {
    TLogItem item;
    item.AddSection("Application");
    item.AddField("Start Date", "Sat, 12 Dec 2026", true);
    item.AddField("Name/Description", "velkoran", false);
    item.AddField("Version Number", "1.0", true);
    item.AddSection("Exception");
    item.AddField("ID", "4A3F", true);
    // In Application the longest line, "  1.1 Start Date    : Sat, 12 Dec 2026", has 38
    // characters, hence 38 dashes; in Exception, "  2.1 ID: 4A3F" gives 14.
    EXPECT_EQ(item.Reformat(),
              "Application:\r\n"
              "--------------------------------------\r\n"
              "  1.1 Start Date    : Sat, 12 Dec 2026\r\n"
              "  1.3 Version Number: 1.0\r\n"
              "\r\n"
              "Exception:\r\n"
              "--------------\r\n"
              "  2.1 ID: 4A3F");
}

TEST(LogItem, SectionsWithoutVisibleFieldsDisappear) {
    TLogItem item;
    item.AddSection("Hidden first");
    item.AddField("A", "1", false);
    item.AddSection("Shown");
    item.AddField("B", "2", true);
    item.AddSection("Hidden last");
    item.AddField("C", "3", false);
    // The shown section keeps its number 2 even though section 1 is dropped.
    EXPECT_EQ(item.Reformat(), "Shown:\r\n----------\r\n  2.1 B: 2");

    TLogItem none;
    none.AddSection("Only");
    none.AddField("A", "1", false);
    EXPECT_EQ(none.Reformat(), "");
}

TEST(LogItem, ValueOfSeveralLinesStartsEachLineInTheValueColumn) {
    TLogItem item;
    item.AddSection("Exception");
    item.AddField("Message", "First: one\r\n\r\nthird", true);
    item.AddField("ID", "7", true);
    // The space comes out as '_' and the blank line as '.', and each later line starts under the
    // value, at column 15.
    EXPECT_EQ(item.Reformat(),
              "Exception:\r\n"
              "-------------------------\r\n"
              "  1.1 Message: First:_one\r\n"
              "               .\r\n"
              "               third\r\n"
              "  1.2 ID     : 7");
}

}  // namespace
}  // namespace zivovaduv
