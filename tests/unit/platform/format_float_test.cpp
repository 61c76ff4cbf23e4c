/*
 * Checks FormatFloat's masks, literals and sections, the separators it takes from FormatSettings,
 * and the separate Round function.
 */
#include "platform/format_float.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

// The separators the program sets when its main window activates.
FormatSettings pointAndComma() {
    FormatSettings settings;
    settings.decimalSeparator = QLatin1Char('.');
    settings.thousandSeparator = QLatin1Char(',');
    return settings;
}

TEST(FormatFloat, FormatsMasksWithLiteralsAndSections) {
    struct Case {
        const char* mask;
        double value;
        const char* text;
    };
    // FormatFloat rounds halves away from zero, so 0.125 gives 0.13, 2.5 gives 3 and -2.5 gives
    // -3. 1.005 and 2.675 round up too, though their doubles lie slightly below the half. A result
    // that rounds to zero drops its minus sign.
    const Case cases[] = {
        {"###,##0.00", 1234.5, "1,234.50"},
        {"###,##0.00", 0, "0.00"},
        {"###,##0.00", 1234567.891, "1,234,567.89"},
        {"###,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", -0.125, "-0.13"},
        {"0.00", -0.001, "0.00"},
        {"0.0000", 3.5, "3.5000"},
        {"##0.00", 0.5, "0.50"},
        {"##0.00", 12345.678, "12345.68"},
        {"####0.###", 2, "2"},
        {"####0.###", 2.5, "2.5"},
        {"####0.###", 0.1235, "0.124"},
        {"000000", 42, "000042"},
        {"000000", 1234567, "1234567"},
        {"#.##", 0.5, ".5"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"R$ #,##0.00", 1234.5, "R$ 1,234.50"},
        {"0.00 'kg;x'", 1, "1.00 kg;x"},
        {"0.00;(0.00)", -3, "(3.00)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;;'zero'", -2, "-2.00"},
        {"0;1;2;3", 5, "5"},
    };
    const FormatSettings settings = pointAndComma();
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.mask, c.value, settings), c.text) << c.mask << " " << c.value;
    }
}

TEST(FormatFloat, PrintsTheSeparatorsOfTheSettings) {
    FormatSettings brazilian;
    // A default FormatSettings uses ',' for decimals and '.' for thousands. An empty mask prints
    // the value in general form.
    EXPECT_EQ(FormatFloat("###,##0.00", 1234.5, brazilian), "1.234,50");
    EXPECT_EQ(FormatFloat("", 1.5, brazilian), "1,5");
}

TEST(Round, RoundsHalfToEven) {
    // Round takes halves to the even neighbour (2.5 to 2, 3.5 to 4), unlike FormatFloat's mask
    // rounding above.
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-3.7, -4}};
    for (const auto& [value, rounded] : cases) {
        EXPECT_EQ(Round(value), rounded) << value;
    }
}

}  // namespace
}  // namespace velkoran
