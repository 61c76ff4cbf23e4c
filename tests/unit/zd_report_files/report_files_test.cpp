/*
 * Tests how the files that go with a report are named and listed. MakeUniqueFileName is checked
 * with a fixed computer name and time. The Get*FileName functions are checked against the attach
 * flags, and the attachment list against the additional files and the flags. SaveLastHTMLPage and
 * SplitToStrings are checked on small inputs. The fixture's options carry an output path. TearDown
 * clears the screenshot-taken flag, since that state lives outside the options and would leak into
 * later tests.
 */
#include "exception/report/files/report_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/paths.h"

namespace zivovaduv {
namespace {

// Calendar values are converted to tm's years since 1900 and zero-based month, with no
// normalization.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

class TReportFilesTest : public ::testing::Test {
  protected:
    TReportFilesTest() : FOptions("/opt/velkoran/velkoran", false) {
        FOptions.SetOutputPath("/var/log/velkoran");
    }
    void TearDown() override { SetScreenshotTaken(false); }
    TZivovaDuvModuleOptions FOptions;
};

// Rules shown by the cases: the directory is dropped, a dot in a directory ("/tmp/a.b/log") is not
// an extension, and the suffix goes before the last extension only ("archive.tar.gz" becomes
// "archive.tar__PC1.gz"). The computer comes before the time, and 2026-12-05 14:30:00 is written
// as 20261205143000.
TEST(TMakeUniqueFileNameTest, AddsComputerThenTime) {
    struct TCase {
        std::uint16_t Flags;
        const char* FileName;
        const char* Expected;
    } const cases[] = {
        {0, "/tmp/x/Screenshot.png", "Screenshot.png"},
        {kAttachNamesWithComputer, "Screenshot.png", "Screenshot__PC1.png"},
        {kAttachNamesWithTime, "Screenshot.png", "Screenshot__20261205143000.png"},
        {kAttachNamesWithTime | kAttachNamesWithComputer, "/tmp/x/Screenshot.png",
         "Screenshot__PC1__20261205143000.png"},
        {kAttachNamesWithTime | kAttachNamesWithComputer, "README", "README__PC1__20261205143000"},
        {kAttachNamesWithComputer, "/tmp/a.b/log", "log__PC1"},
        {kAttachNamesWithComputer, "archive.tar.gz", "archive.tar__PC1.gz"},
    };
    for (const TCase& test : cases) {
        EXPECT_EQ(MakeUniqueFileName(test.FileName, test.Flags, "PC1", At(2026, 12, 5, 14, 30, 0)),
                  test.Expected)
            << test.FileName << " flags " << test.Flags;
    }
}

TEST_F(TReportFilesTest, NamesFollowTheAttachFlags) {
    const std::string temp = GetTempFolder();
    ASSERT_FALSE(temp.empty());
    // The folder ends with '/', so the names below are simply appended to it.
    EXPECT_EQ(temp.back(), '/');

    FOptions.SetAttachOptions(0);
    // With no attach flags, only the log copy and the zip have names; the optional files come back
    // empty.
    EXPECT_EQ(GetLogCopyFileName(FOptions), temp + "velkoran.zdl");
    EXPECT_EQ(GetScreenshotFileName(FOptions), "");
    EXPECT_EQ(GetLastHTMLPageFileName(FOptions), "");
    EXPECT_EQ(GetXMLFileName(FOptions), "");
    EXPECT_EQ(GetZipFileName(), temp + "BugReport.zip");

    FOptions.SetAttachOptions(kAttachScreenshot | kAttachLastHTMLPage | kAttachXMLCopy);
    EXPECT_EQ(GetScreenshotFileName(FOptions), temp + "Screenshot.png");
    EXPECT_EQ(GetLastHTMLPageFileName(FOptions), temp + "LastHTMLPage.html");
    EXPECT_EQ(GetXMLFileName(FOptions), temp + "velkoran.xml");
    // A taken screenshot has no name until SetScreenshotTaken(true) is called.
    EXPECT_EQ(GetTakenScreenshotFileName(FOptions), "");
    SetScreenshotTaken(true);
    EXPECT_EQ(GetTakenScreenshotFileName(FOptions), temp + "Screenshot.png");

    // The log name keeps environment references of the output path expanded.
    setenv("ZD_TEST_LOG", "logs/Erros", 1);
    // %ZD_TEST_LOG% expands to "logs/Erros". Only the last part, "Erros", names the copies, and
    // its extension is replaced.
    FOptions.SetOutputPath("/srv/%ZD_TEST_LOG%.zdl");
    EXPECT_EQ(GetLogCopyFileName(FOptions), temp + "Erros.zdl");
    EXPECT_EQ(GetXMLFileName(FOptions), temp + "Erros.xml");
}

TEST_F(TReportFilesTest, AttachmentsList) {
    const std::string temp = GetTempFolder();
    // Entries are trimmed of spaces, and empty pieces between separators are dropped.
    FOptions.SetAdditionalFiles(" /data/a.txt ;; ;/data/b.db;");

    FOptions.SetAttachOptions(0);
    EXPECT_EQ(GetAttachmentsList(true, FOptions, {temp}),
              (std::vector<std::string>{"/data/a.txt", "/data/b.db", temp + "velkoran.zdl"}));

    FOptions.SetAttachOptions(kAttachScreenshot | kAttachLastHTMLPage | kAttachXMLCopy);
    FOptions.SetAppendReportToMessage(true);
    // Nothing was taken or captured yet: only the XML log joins.
    EXPECT_EQ(GetAttachmentsList(false, FOptions, {temp}),
              (std::vector<std::string>{"/data/a.txt", "/data/b.db", temp + "velkoran.zdl",
                                        temp + "velkoran.xml"}));
    // With the last two flags set, the screenshot and the HTML page join the list, while the log
    // copy is left out.
    EXPECT_EQ(GetAttachmentsList(true, FOptions, {temp, true, true}),
              (std::vector<std::string>{"/data/a.txt", "/data/b.db", temp + "Screenshot.png",
                                        temp + "LastHTMLPage.html", temp + "velkoran.xml"}));
}

TEST_F(TReportFilesTest, SmallFileRoutines) {
    FOptions.SetAttachOptions(0);
    // Without kAttachLastHTMLPage nothing is written. With it, the page is kept byte for byte,
    // \r\n included.
    SaveLastHTMLPage(FOptions, "<html>ignored</html>");
    EXPECT_FALSE(FileExists(GetTempFolder() + "LastHTMLPage.html"));
    FOptions.SetAttachOptions(kAttachLastHTMLPage);
    SaveLastHTMLPage(FOptions, "<html>\r\npage</html>");
    EXPECT_EQ(ReadWholeFile(GetLastHTMLPageFileName(FOptions)).value_or(""),
              "<html>\r\npage</html>");

    std::vector<std::string> list{"kept"};
    // Splitting appends to what the list already holds. It splits on any character of ",;", trims
    // each piece and drops empty ones.
    SplitToStrings(" a , b;;c ,", list, ",;");
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b", "c"}));
}

}  // namespace
}  // namespace zivovaduv
