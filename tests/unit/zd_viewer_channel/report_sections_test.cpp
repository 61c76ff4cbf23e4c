/*
 * Checks how a typed text becomes a numbered report section and how one field's value is replaced,
 * using a small report with a header part and a User section.
 */
#include <gtest/gtest.h>

#include "exception/report/viewer_channel/report_sections.h"

namespace zivovaduv {
namespace {

const std::string kReport =
    "ZivovaDuv 6.0.6\r\n\r\n"
    "User:\r\n"
    "----------------------\r\n"
    "  3.1 ID       : maria\r\n"
    "  3.3 Email    : \r\n"
    "  3.4 Company  : Farmacia\r\n\r\n";

TEST(ReportSections, EmptyTextAddsNoSection) {
    std::string report = kReport;
    // An empty text returns false and leaves the report byte for byte as it was.
    EXPECT_FALSE(InsertReportSection(report, 7, "Request", ""));
    EXPECT_EQ(report, kReport);
}

TEST(ReportSections, TextGoesRightAfterTheHeaderPart) {
    std::string report = kReport;
    // The section goes between the header part and User. The blank line of the text becomes a lone
    // dot, continuation lines are indented 15 spaces, and in "then: saved" the space comes out as
    // an underscore.
    ASSERT_TRUE(InsertReportSection(report, 7, "Request", "Opened an order\r\n\r\nthen: saved"));
    EXPECT_EQ(report,
              "ZivovaDuv 6.0.6\r\n\r\n"
              "Request:\r\n"
              "------------------------------\r\n"
              "  7.1 Request: Opened an order\r\n"
              "               .\r\n"
              "               then:_saved\r\n"
              "\r\n"
              "User:\r\n"
              "----------------------\r\n"
              "  3.1 ID       : maria\r\n"
              "  3.3 Email    : \r\n"
              "  3.4 Company  : Farmacia\r\n\r\n");
}

TEST(ReportSections, EmailFieldIsReplaced) {
    std::string report = kReport;
    // Only the value after the padded label changes; a number that no field has gives false.
    ASSERT_TRUE(ReplaceReportField(report, "3.3", "user@example.com"));
    EXPECT_NE(report.find("  3.3 Email    : user@example.com\r\n  3.4"), std::string::npos);
    EXPECT_FALSE(ReplaceReportField(report, "3.9", "x"));
}

}  // namespace
}  // namespace zivovaduv
