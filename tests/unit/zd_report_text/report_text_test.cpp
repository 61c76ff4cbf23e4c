/*
 * Checks the assembled report text: the fixture collection against a stored golden file, the
 * layout left when options switch sections off, the stack filter and its column widths, the custom
 * data section, and that TLogFile reads a written report's fields back. Each test starts from
 * default options and TwoThreadCollection.
 */
#include "exception/report/text/report_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/report/log/log_file.h"
#include "report_fixture.h"

namespace zivovaduv {
namespace {

using testing::ReadFile;
using testing::TwoThreadCollection;

// VELKORAN_SOURCE_DIR comes from the build, so the golden file is found from any working folder;
// the comparison is byte for byte, CR LF included.
const std::string kGolden =
    std::string(VELKORAN_SOURCE_DIR) + "/tests/unit/zd_report_text/golden/two_threads.txt";

TEST(ReportText, TwoThreadCollectionGivesTheGoldenReport) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    const std::string report = BuildReportText(options, TwoThreadCollection()).Report();
    EXPECT_EQ(report, ReadFile(kGolden));
}

TEST(ReportText, SectionsOffByTheOptionsKeepTheirCaptionsAndRules) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    options.SetLogOptions(0);
    options.SetShowOptions({});
    const std::string report = BuildReportText(options, TwoThreadCollection()).Report();
    EXPECT_TRUE(report.starts_with("ZivovaDuv 6.0.6\r\n\r\nCall Stack Information:\r\n"));
    // Each caption keeps a dash rule as long as itself, for example 20 dashes under the 20
    // characters of "Modules Information:", and the 82-dash line closes the call stack table.
    EXPECT_TRUE(report.ends_with("|\r\n" + std::string(82, '-') +
                                 "\r\n\r\n"
                                 "Modules Information:\r\n--------------------\r\n\r\n"
                                 "Processes Information:\r\n----------------------\r\n\r\n"
                                 "Assembler Information:\r\n----------------------\r\n\r\n"
                                 "Registers:\r\n----------\r\n\r\n"))
        << report;
}

TEST(ReportText, StackFilterColumnWidthsAndCustomData) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    options.SetStackOptions(kStackKind2Entries);
    options.SetText(ztStackLine, "Source line number");
    TReportData data = TwoThreadCollection();
    TReportText text = BuildReportText(options, data);
    const std::string report = text.Report();
    EXPECT_NE(report.find("|WithoutLines    |                  |"), std::string::npos)
        << "kind 2 shown, its line empty, the column as wide as its caption\n"
        << report;
    EXPECT_NE(report.find("|BitBtn5Click    |123[4]            |"), std::string::npos);
    EXPECT_EQ(report.find("00007F0000001000"), std::string::npos) << "an address-only item";

    // The section is numbered 8, sits between the end of section 7 and the call stack, and its
    // names are padded to the longest, "Station", so "User" gets three spaces.
    InsertCustomDataSection(text, options, {{"Station", "01"}, {"User", "MARIA"}});
    EXPECT_NE(text.Report().find("  7.6 DHCP      : On\r\n\r\nCustom Information:\r\n"
                                 "--------------------\r\n  8.1 Station: 01\r\n"
                                 "  8.2 User   : MARIA\r\n\r\nCall Stack Information:"),
              std::string::npos)
        << text.Report();
    TZivovaDuvShowOptions show = kAllShowOptions;
    // With this sixth show entry the custom section is expected to be suppressed, so inserting it
    // adds nothing.
    show[5] = 0x7F;
    options.SetShowOptions(show);
    TReportText without = BuildReportText(options, data);
    InsertCustomDataSection(without, options, {{"Station", "01"}});
    EXPECT_EQ(without.Report().find("Custom Information"), std::string::npos);
}

TEST(ReportText, TheLogReaderParsesAWrittenReportBack) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    const TReportData data = TwoThreadCollection();
    const std::string folder = ::testing::TempDir() + "zd_report_text_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    {
        TLogFile log(folder + "/r.zdl", false);
        log.AddItem(BuildReportText(options, data).Report(), 32);
        log.Save();
    }
    TLogFile log(folder + "/r.zdl", true);
    ASSERT_EQ(log.Count(), 1);
    // Keys are the section.item numbers printed in the report; 2.2 is the exception address as 16
    // hex digits and 2.6 must come back with its CR LF intact.
    const struct {
        const char* key;
        std::string value;
    } fields[] = {
        {"1.1", data.General[rfStartDate]},
        {"2.2", "0000000000401A2B"},
        {"2.6", data.General[rfExceptionMessage]},
        {"2.7", "8F3A"},
        {"2.8", "1"},
        {"2.9", "New"},
        {"2.10", ""},
        {"3.4", data.General[rfUserCompany]},
        {"3.5", data.General[rfUserPrivileges]},
        {"7.6", "On"},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(log.GetItemField(field.key, 0), field.value) << field.key;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zivovaduv
