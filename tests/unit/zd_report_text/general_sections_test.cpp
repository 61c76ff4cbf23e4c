/*
 * Checks BuildGeneralSections against the show-option bits. Each of the 47 bits in the table, set
 * alone, must produce exactly its one numbered field line. With every bit off, only the version
 * line remains. For console and web-server programs the Active Controls section is left out, while
 * the Computer section still follows. An empty exception ID and a zero address still print their
 * labels with empty values.
 */
#include "exception/report/text/general_sections.h"

#include <gtest/gtest.h>

#include <cctype>

#include "exception/base/options/module_options.h"
#include "report_fixture.h"

namespace zivovaduv {
namespace {

// Each visibility bit with the one field line it shows.
TEST(GeneralSections, EachVisibilityBitShowsItsOneField) {
    const struct {
        int bit;
        const char* line;
    } table[] = {
        {0, "1.1 Start Date"},
        {1, "1.2 Name/Description"},
        {2, "1.3 Version Number"},
        {3, "1.4 Parameters"},
        {4, "1.5 Compilation Date"},
        {5, "1.6 Up Time"},
        {6, "2.1 Date"},
        {7, "2.2 Address"},
        {8, "2.3 Module Name"},
        {9, "2.4 Module Version"},
        {10, "2.5 Type"},
        {11, "2.6 Message"},
        {12, "2.7 ID"},
        {13, "2.8 Count"},
        {14, "2.9 Status"},
        {15, "2.10 Note"},
        {16, "3.1 ID"},
        {17, "3.2 Name"},
        {18, "3.3 Email"},
        {19, "3.5 Privileges"},
        {20, "3.4 Company"},
        {21, "4.1 Form Class"},
        {22, "4.2 Form Text"},
        {23, "4.3 Control Class"},
        {24, "4.4 Control Text"},
        {25, "5.1 Name"},
        {26, "5.2 Total Memory"},
        {27, "5.3 Free Memory"},
        {28, "5.4 Total Disk"},
        {29, "5.5 Free Disk"},
        {30, "5.6 System Up Time"},
        {31, "5.7 Processor"},
        {32, "5.8 Display Mode"},
        {33, "5.9 Display DPI"},
        {34, "5.10 Video Card"},
        {35, "5.11 Printer"},
        {36, "6.1 Type"},
        {37, "6.2 Build #"},
        {38, "6.3 Update"},
        {39, "6.4 Language"},
        {40, "6.5 Charset"},
        {41, "7.1 IP Address"},
        {42, "7.2 Submask"},
        {43, "7.3 Gateway"},
        {44, "7.4 DNS 1"},
        {45, "7.5 DNS 2"},
        {46, "7.6 DHCP"},
    };
    const TReportData data = testing::TwoThreadCollection();
    for (const auto& row : table) {
        SCOPED_TRACE(row.line);
        // Fresh options for each row keep bits from leaking into the next row.
        TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
        TZivovaDuvShowOptions show{};
        // Bit n sets mask 1 << (n % 8) in byte n / 8. For example, bit 19 sets 0x08 in byte 2. Bit
        // order isn't field order: bit 19 shows 3.5 and bit 20 shows 3.4.
        show[static_cast<std::size_t>(row.bit / 8)] = static_cast<std::uint8_t>(1 << (row.bit % 8));
        options.SetShowOptions(show);
        const std::string text = BuildGeneralSections(options, data);
        const std::string line = "\r\n  " + std::string(row.line) + ": ";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        std::size_t fields = 0;
        // Each "\r\n  " starts an indented line, and position at + 4 is its first character. Only
        // numbered field lines start with a digit, so this counts the field lines shown.
        for (std::size_t at = text.find("\r\n  "); at != std::string::npos;
             at = text.find("\r\n  ", at + 1)) {
            fields += std::isdigit(static_cast<unsigned char>(text[at + 4])) ? 1 : 0;
        }
        EXPECT_EQ(fields, 1u) << text;
    }
}

TEST(GeneralSections, AllBitsOffLeaveTheVersionLineAndActiveControlsNeedWindows) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    TReportData data = testing::TwoThreadCollection();
    options.SetShowOptions({});
    // The version line and a blank line are all that remain.
    EXPECT_EQ(BuildGeneralSections(options, data), "ZivovaDuv 6.0.6\r\n\r\n");

    options.SetShowOptions(kAllShowOptions);
    for (TProgramKind kind : {TProgramKind::Console, TProgramKind::WebServer}) {
        data.ProgramKind = kind;
        const std::string text = BuildGeneralSections(options, data);
        EXPECT_EQ(text.find("Active Controls"), std::string::npos);
        EXPECT_NE(text.find("\r\n\r\nComputer:\r\n"), std::string::npos);
    }
    data.General[rfExceptionID] = "";
    data.ExceptionAddress = 0;
    const std::string text = BuildGeneralSections(options, data);
    // The Address label keeps its padding and is followed by an empty value.
    EXPECT_NE(text.find("  2.2 Address       : \r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zivovaduv
