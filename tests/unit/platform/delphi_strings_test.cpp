/*
 * Checks the integer readers and writers, Trim and AnsiUpperCase. Refused texts must raise
 * EConvertError with the exact message format, checked through expectConvertError.
 */
#include "platform/delphi_strings.h"

#include "tests/unit/platform/expect_convert_error.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

TEST(StrToInt, ReadsWhatTheFrameworkReads) {
    struct Case {
        const char* text;
        int value;
    };
    // Hexadecimal may start with '$' or "0x" and follow a sign. "$FFFFFFFF" is taken as the 32-bit
    // pattern and gives -1, and both ends of the int range are accepted.
    const Case cases[] = {
        {"12", 12},
        {"  -12", -12},
        {"+7", 7},
        {"007", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(StrToInt, RefusesAnythingElseWithTheFrameworkMessage) {
    // Leading spaces are accepted but a leading tab, trailing blanks, a blank after the sign,
    // decimal marks and values one past either end of the int range are not.
    const char* texts[] = {"12a", "",    " ",   "-",          "12 ",         "1.5",
                           "1,5", "\t1", "- 1", "2147483648", "-2147483649", "$1G"};
    for (const char* text : texts) {
        expectConvertError(text, "'%1' is not a valid integer value",
                           [](const QString& t) { StrToInt(t); });
    }
}

TEST(IntegerText, WritesDecimalAndUpperCaseHexadecimal) {
    // The IntToHex width is a minimum and never cuts digits. A negative int prints all 8 hex
    // digits and a negative 64-bit value all 16.
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(9'000'000'000LL), "9000000000");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int64_t{-2}, 1), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(IntToHex(qint64{0x1A}, 16), "000000000000001A");
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
    // Control characters such as \x01 count as blanks, but the non-breaking space U+00A0 does not
    // and is kept.
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim(" \x01 "), "");
    EXPECT_EQ(Trim(QString::fromUtf8("\u00A0x\u00A0")), QString::fromUtf8("\u00A0x\u00A0"));
}

TEST(AnsiUpperCase, FollowsTheWindows1252Rules) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    // Letters with a capital in Windows-1252 are raised, including š, œ and ÿ. ß, µ and ÷ stay as
    // they are, and so does ā, which the code page lacks.
    const Case cases[] = {
        {"joão ção šœÿ", "JOÃO ÇÃO ŠŒŸ"},
        {"dispensação orçam", "DISPENSAÇÃO ORÇAM"},
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
        {"ž ÷ ß µ ā 1a", "Ž ÷ ß µ ā 1A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiUpperCase(QString::fromUtf8(c.lower)), QString::fromUtf8(c.upper)) << c.lower;
    }
}

}  // namespace
}  // namespace velkoran
