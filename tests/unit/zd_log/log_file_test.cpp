/*
 * Tests TLogFile: loading damaged files, starting from a missing one, trimming to a maximum item
 * count, and reading, finding and setting fields by their "section.field" numbers. Loaded items
 * end in three CRLFs, which Stored adds, and the file puts a fourth CRLF between them. Each test
 * works in its own TScratchFolder.
 */
#include "exception/report/log/log_file.h"

#include <gtest/gtest.h>

#include "exception/report/log/log_item.h"
#include "log_fixture.h"

namespace zivovaduv {
namespace {

using testing::MiniReport;
using testing::TScratchFolder;

std::string Stored(std::string_view text) {
    return std::string(text) + "\r\n\r\n\r\n";
}

TEST(LogFile, LoadsDamagedFilesAsFarAsTheyHoldItems) {
    const std::string a = MiniReport("A");
    const std::string b = MiniReport("B");
    // lfOnly strips every CR, so these cases check that the loader turns bare LFs back into CRLF
    // breaks.
    auto lfOnly = [](std::string text) {
        std::string out;
        for (char c : text) {
            if (c != '\r') {
                out += c;
            }
        }
        return out;
    };
    // Each case traces one loader rule. A few bytes yield no items, and a last item gets its
    // breaks back. A lone LF or CR counts as a CRLF break. Blank lines, and text that has no
    // call-stack table, are skipped between items.
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> items;
    } cases[] = {
        {"empty", "", {}},
        {"too short", "ab", {}},
        {"as written", Stored(a) + "\r\n" + Stored(b) + "\r\n", {Stored(a), Stored(b)}},
        {"last item without its line breaks", Stored(a) + "\r\n" + b, {Stored(a), Stored(b)}},
        {"last item with three line breaks",
         Stored(a) + "\r\n" + Stored(b),
         {Stored(a), Stored(b)}},
        {"LF only", lfOnly(Stored(a) + "\r\n" + Stored(b) + "\r\n"), {Stored(a), Stored(b)}},
        {"lone CR and LF mixed", Stored(a) + "\n" + lfOnly(b) + "\r\r\r\r", {Stored(a), Stored(b)}},
        {"text without a table between items",
         Stored(a) + "\r\nnot a report\r\n\r\n\r\n\r\n" + Stored(b) + "\r\n",
         {Stored(a), Stored(b)}},
        {"extra blank lines between and before items",
         "\r\n\r\n\r\n\r\n\r\n" + Stored(a) + "\r\n\r\n\r\n\r\n" + Stored(b) + "\r\n",
         {Stored(a), Stored(b)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFolder folder;
        TLogFile log(folder.Write("x.zdl", c.content), true);
        EXPECT_EQ(log.Items(), c.items);
    }
}

TEST(LogFile, MissingFileStartsEmptyAndSaveWritesTheItemWithFourLineBreaks) {
    TScratchFolder folder;
    {
        TLogFile readOnly(folder.File("new.zdl"), true);
        EXPECT_EQ(readOnly.Count(), 0);
    }
    TLogFile log(folder.File("new.zdl"), false);
    EXPECT_EQ(log.Count(), 0);
    // The item is given with two CRLFs and written with four, so its trailing breaks are evened
    // out before saving; a maximum of -1 drops nothing in these tests.
    log.AddItem(MiniReport("A") + "\r\n\r\n", -1);
    log.Save();
    EXPECT_EQ(folder.Read("new.zdl"), MiniReport("A") + "\r\n\r\n\r\n\r\n");
}

TEST(LogFile, TheMaximumDropsTheOldestItems) {
    TScratchFolder folder;
    TLogFile log(folder.File("cap.zdl"), false);
    for (int i = 0; i < 32; ++i) {
        log.AddItem(MiniReport(std::to_string(i)), 32);
    }
    ASSERT_EQ(log.Count(), 32);
    // At the maximum of 32, adding "new" drops item "0", so index 0 reads "1" and index 31 reads
    // "new".
    log.AddItem(MiniReport("new"), 32);
    ASSERT_EQ(log.Count(), 32);
    EXPECT_EQ(log.GetItemField("2.7", 0), "1");
    EXPECT_EQ(log.GetItemField("2.7", 31), "new");
    // A lower maximum trims several items at once: the 33 items are cut to 3, which leaves "31",
    // "new" and "newest".
    log.AddItem(MiniReport("newest"), 3);
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(log.GetItemField("2.7", 0), "31");
    log.Save();
    EXPECT_EQ(TLogFile(folder.File("cap.zdl"), true).Items(), log.Items());
}

TEST(LogFile, FieldsReadBackAsTheyWereGiven) {
    // The colon, the blank line and the final dot must survive Reformat's escaping and come back
    // unchanged.
    const std::string message = "First line: with colon\r\n\r\nLast line ends with a dot.";
    TLogItem item;
    item.AddSection("Exception");
    item.AddField("Message", message, true);
    item.AddField("ID", "4A3F", true);
    item.AddField("Empty", "", true);
    const std::string report = "ZivovaDuv 6.0.6\r\n\r\n" + item.Reformat() +
                               "\r\n\r\nCall Stack Information:\r\n--\r\n|x|\r\n--";
    TScratchFolder folder;
    TLogFile log(folder.File("f.zdl"), false);
    log.AddItem(report, -1);
    EXPECT_EQ(log.GetItemField("1.1", 0), message);
    EXPECT_EQ(log.GetItemField("1.2", 0), "4A3F");
    EXPECT_EQ(log.GetItemField("1.3", 0), "");
    // A field number that the item lacks, and an item index past the end, both read as an empty
    // string.
    EXPECT_EQ(log.GetItemField("1.4", 0), "");
    EXPECT_EQ(log.GetItemField("1.2", 1), "");

    const std::string names[] = {"1.1"};
    const std::string values[] = {message};
    EXPECT_EQ(log.FindItem(names, values), 0);
    const std::string otherValues[] = {"First line: with colon"};
    // Only the whole value matches; its first line alone finds nothing.
    EXPECT_EQ(log.FindItem(names, otherValues), -1);
}

TEST(LogFile, FindItemAnswersTheOldestMatch) {
    TScratchFolder folder;
    TLogFile log(folder.File("d.zdl"), false);
    log.AddItem(MiniReport("X", "first"), -1);
    log.AddItem(MiniReport("Y"), -1);
    log.AddItem(MiniReport("Y", "third"), -1);
    const std::string names[] = {"2.7", "2.6"};
    const std::string values[] = {"Y", "third"};
    // Item 1 matches on 2.7 only, yet it is answered ahead of item 2, which matches both pairs.
    EXPECT_EQ(log.FindItem(names, values), 1);
    const std::string none[] = {"Z", "nothing"};
    EXPECT_EQ(log.FindItem(names, none), -1);
}

TEST(LogFile, SetItemFieldReplacesAValueOrAddsTheLineAtTheEndOfItsSection) {
    TScratchFolder folder;
    TLogFile log(folder.File("s.zdl"), false);
    log.AddItem(MiniReport("A"), -1);
    log.SetItemField("2.8", "12", 0, "Count");
    EXPECT_EQ(log.GetItemField("2.8", 0), "12");
    EXPECT_TRUE(log.Items()[0].ends_with("---------\r\n\r\n\r\n"));

    log.SetItemField("2.10", "checked", 0, "Note");
    // The new 2.10 line goes after 2.9 in the same section, with the labels padded to one width
    // ("2.9 Status " and "2.10 Note  ").
    EXPECT_NE(log.Items()[0].find("  2.9 Status : New\r\n  2.10 Note  : checked\r\n\r\nCall"),
              std::string::npos)
        << log.Items()[0];
    EXPECT_EQ(log.GetItemField("2.10", 0), "checked");

    const std::string before = log.Items()[0];
    // An unknown section, a key with no number and an out-of-range item index all leave the item
    // untouched.
    log.SetItemField("9.1", "x", 0, "Nowhere");
    log.SetItemField("nokey", "x", 0, "Nowhere");
    log.SetItemField("2.8", "x", 5, "Count");
    EXPECT_EQ(log.Items()[0], before);
}

}  // namespace
}  // namespace zivovaduv
