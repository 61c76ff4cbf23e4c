/*
 * Tests the string helpers, each through a table of input and expected text, fixing every edge the
 * callers rely on: encoding order, empty input, separators in a row, overlapping matches, unknown
 * variable names and non-ASCII bytes.
 */
#include "exception/base/utils/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zivovaduv {
namespace {

struct Case {
    const char* input;
    const char* expected;
};

// "&" is encoded first, so existing entities are encoded again; each pair of spaces becomes two
// &nbsp; and an odd space stays, and only CRLF takes a <br>, a lone LF is kept.
TEST(HTMLEncode, EncodesInItsFixedOrder) {
    const Case cases[] = {
        {"a&b", "a&amp;b"},
        {"\"x\" 'y'", "&quot;x&quot; &#039;y&#039;"},
        {"<b>", "&lt;b&gt;"},
        {"&lt;", "&amp;lt;"},
        {"a  b   c", "a&nbsp;&nbsp;b&nbsp;&nbsp; c"},
        {"one\r\n\r\ntwo", "one<br>\r\n<br>\r\ntwo"},
        {"lone\nfeed", "lone\nfeed"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HTMLEncode(c.input), c.expected) << c.input;
    }
}

// Any run of bytes below 0x20 becomes one blank; DEL and high bytes stay.
TEST(SqueezeControlChars, EachRunBecomesOneBlank) {
    const Case cases[] = {
        {"a\r\n\tb", "a b"},        {"\x01start", " start"},      {"end\x1f", "end "},
        {"a\x7f\xe9", "a\x7f\xe9"}, {"plain text", "plain text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SqueezeControlChars(c.input), c.expected) << c.input;
    }
}

// Input is a fraction of a day; seconds always show, while days, hours and minutes show only when
// above zero, so 3600 gives "1 hour, 0 second" with no minutes.
TEST(TimeSpanToText, ShowsLargerUnitsOnlyWhenAboveZero) {
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "0 second"},
        {1, "1 second"},
        {90, "1 minute, 30 seconds"},
        {3600, "1 hour, 0 second"},
        {2 * 86400 + 2 * 3600 + 120 + 2, "2 days, 2 hours, 2 minutes, 2 seconds"},
        {86400 + 59, "1 day, 59 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSpanToText(c.seconds / 86400.0), c.expected) << c.seconds;
    }
}

// Zero takes the singular, as "0 second" shows.
TEST(PluralSuffix, AddsTheSFromTwoOn) {
    EXPECT_EQ(PluralSuffix("day", 0), "day");
    EXPECT_EQ(PluralSuffix("day", 1), "day");
    EXPECT_EQ(PluralSuffix("day", 2), "days");
}

// Every character in the separator string splits, so ";;" yields an empty piece and empty input
// yields one empty piece.
TEST(SplitString, SplitsAtEverySeparatorKeepingEmptyPieces) {
    EXPECT_EQ(SplitString("a@x.com,b@y.com;;c", ",;"),
              (std::vector<std::string>{"a@x.com", "b@y.com", "", "c"}));
    EXPECT_EQ(SplitString("", ";"), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitString("x;", ";"), (std::vector<std::string>{"x", ""}));
}

TEST(FastReplaceAll, ReplacesEveryOccurrenceLeftToRight) {
    // Matches are taken left to right without overlap, so "aaa" holds one "aa"; an empty pattern
    // changes nothing.
    EXPECT_EQ(FastReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(FastReplaceAll("x.y.z", ".", "::"), "x::y::z");
    EXPECT_EQ(FastReplaceAll("abc", "", "z"), "abc");
    EXPECT_EQ(FastReplaceAll("abc", "abc", ""), "");
}

TEST(PadRight, PadsButNeverCuts) {
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("ab", 4, '-'), "ab--");
    EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
}

TEST(ExpandEnvironmentVars, ExpandsKnownNamesAndKeepsTheRest) {
    setenv("ZD_TEST_USER", "ana", 1);
    unsetenv("ZD_TEST_MISSING");
    // An unknown name keeps its percent signs and its closing "%" can open the next name, so "50%
    // of %ZD_TEST_USER%" still expands; a lone "%" and "%%" stay.
    const Case cases[] = {
        {"Hello %ZD_TEST_USER%!", "Hello ana!"},
        {"%ZD_TEST_USER%%ZD_TEST_USER%", "anaana"},
        {"%ZD_TEST_MISSING% stays", "%ZD_TEST_MISSING% stays"},
        {"50% of %ZD_TEST_USER%", "50% of ana"},
        {"100%", "100%"},
        {"%%", "%%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandEnvironmentVars(c.input), c.expected) << c.input;
    }
}

TEST(CaseHelpers, TouchOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("abc\xe9z"), "ABC\xe9Z");
    EXPECT_EQ(LowerCase("ABC\xc9Z"), "abc\xc9z");
    EXPECT_TRUE(SameText("Exception", "EXCEPTION"));
    EXPECT_EQ(Trim("\t x y \r\n"), "x y");
}

TEST(IntToHex, IsUpperCaseAndZeroFilled) {
    EXPECT_EQ(IntToHex(0xabc, 8), "00000ABC");
    // The width is a minimum: a longer value is never cut.
    EXPECT_EQ(IntToHex(0x123456789, 4), "123456789");
}

}  // namespace
}  // namespace zivovaduv
