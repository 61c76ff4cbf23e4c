/*
 * Checks FormatDateTime's patterns and separators, StrToDate and StrToTime with their refusals,
 * and the replaceable clock behind Today, Now and TimeOfDay.
 */
#include "platform/date_time_format.h"

#include "platform/clock.h"
#include "tests/unit/platform/expect_convert_error.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

TEST(FormatDateTime, WritesTheSystemPatterns) {
    const QDateTime moment(QDate(2026, 3, 7), QTime(9, 5, 4, 32));
    struct Case {
        const char* pattern;
        const char* text;
    };
    // "mm" means minutes after an hour field, as in "hh:mm", and months elsewhere. Text in single
    // or double quotes is copied as it is. "ddddd" is the short date, and "c" is the date and time
    // together. am/pm switches the hour to 12-hour form.
    const Case cases[] = {
        {"dd/mm/yy", "07/03/26"},
        {"dd/mm/yyyy", "07/03/2026"},
        {"mm/dd/yy", "03/07/26"},
        {"hh:nn", "09:05"},
        {"hh:nn:ss", "09:05:04"},
        {"hh:mm", "09:05"},
        {"ddmm", "0703"},
        {"d/m/y h:n:s.zzz", "7/3/26 9:5:4.032"},
        {"'Data:' dd \"de\" mmmm", "Data: 07 de março"},
        {"ddd dddd mmm", "sáb sábado mar"},
        {"ddddd", "07/03/2026"},
        {"c", "07/03/2026 09:05:04"},
        {"h:nn am/pm", "9:05 am"},
    };
    FormatSettings settings;
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), moment, settings),
                  QString::fromUtf8(c.text))
            << c.pattern;
    }
    // Hour 0 shows as 12 in 12-hour form, and the marker keeps the case written in the pattern
    // ("AMPM" gives "AM", "A/P" gives "P").
    EXPECT_EQ(FormatDateTime("hh:nn AMPM", QDateTime(QDate(2026, 1, 1), QTime(0, 30)), settings),
              "12:30 AM");
    EXPECT_EQ(FormatDateTime("h A/P", QDateTime(QDate(2026, 1, 1), QTime(13, 0)), settings), "1 P");
}

TEST(FormatDateTime, PrintsTheSeparatorsOfTheSettings) {
    FormatSettings settings;
    settings.dateSeparator = QLatin1Char('-');
    settings.timeSeparator = QLatin1Char('.');
    // The '/' and ':' of a pattern print the settings' date and time separators, not themselves.
    EXPECT_EQ(
        FormatDateTime("dd/mm/yy hh:nn", QDateTime(QDate(2026, 12, 1), QTime(8, 0)), settings),
        "01-12-26 08.00");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDate(1999, 12, 31), settings), "31-12-1999");
}

// The fixed clock at 2026-12-12 is installed for each test, so a missing year or a two-digit year
// is resolved against 2026.
class StrToDateTest : public ::testing::Test {
  protected:
    FixedClock clock_{QDateTime(QDate(2026, 12, 12), QTime(13, 0))};
    ScopedClock scoped_{clock_};
};

TEST_F(StrToDateTest, ReadsInTheOrderOfTheShortDateFormat) {
    struct Case {
        const char* format;
        const char* text;
        QDate date;
    };
    // Fields are read in the order of shortDateFormat, so "03/07/26" under mm/dd/yy is 7 March.
    // With the clock in 2026, "75" gives 2075 and "76" gives 1976, and "07/03" takes the clock's
    // year.
    const Case cases[] = {
        {"dd/mm/yyyy", "07/03/2026", QDate(2026, 3, 7)},
        {"dd/mm/yyyy", " 7/3/2026 ", QDate(2026, 3, 7)},
        {"dd/mm/yyyy", "07/03", QDate(2026, 3, 7)},
        {"dd/mm/yyyy", "07/03/26", QDate(2026, 3, 7)},
        {"dd/mm/yyyy", "07/03/76", QDate(1976, 3, 7)},
        {"dd/mm/yyyy", "07/03/75", QDate(2075, 3, 7)},
        {"dd/mm/yyyy", "29/02/2024", QDate(2024, 2, 29)},
        {"mm/dd/yy", "03/07/26", QDate(2026, 3, 7)},
        {"yyyy/mm/dd", "2026/03/07", QDate(2026, 3, 7)},
    };
    for (const auto& c : cases) {
        FormatSettings settings;
        settings.shortDateFormat = c.format;
        EXPECT_EQ(StrToDate(c.text, settings), c.date) << c.format << " " << c.text;
    }
}

TEST_F(StrToDateTest, RefusesOtherTextsWithTheFrameworkMessage) {
    // Refused: too few fields, an impossible day such as 31 February, a month of 13, a separator
    // other than '/', trailing text, and a five-digit year.
    const char* texts[] = {"",           "07",          "31/02/2026", "07-03-2026", "07/03/2026x",
                           "07/13/2026", "07/03/20266", "aa/bb/cccc"};
    for (const char* text : texts) {
        expectConvertError(text, "'%1' is not a valid date",
                           [](const QString& t) { StrToDate(t, FormatSettings()); });
    }
}

TEST(StrToTime, ReadsHoursMinutesSecondsAndMarkers) {
    struct Case {
        const char* text;
        QTime time;
    };
    // A part after ',' becomes milliseconds as written, so ",5" is 5 ms. The AM/PM marker may come
    // before or after the time, and 12 AM is hour 0.
    const Case cases[] = {
        {"09:05", QTime(9, 5)},    {"9:5:4", QTime(9, 5, 4)},  {"23:59:59,5", QTime(23, 59, 59, 5)},
        {" 12 ", QTime(12, 0)},    {"12:30 AM", QTime(0, 30)}, {"1:15 pm", QTime(13, 15)},
        {"PM 2:00", QTime(14, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToTime(c.text, FormatSettings()), c.time) << c.text;
    }
    // "13:00 PM" and "0 AM" are refused because a marker needs an hour from 1 to 12. A separator
    // with nothing after it, and a fourth field, are refused too.
    const char* invalid[] = {"", "24:00", "10:60", "13:00 PM", "0 AM", "10:", "10h30", "1:2:3:4"};
    for (const char* text : invalid) {
        expectConvertError(text, "'%1' is not a valid time",
                           [](const QString& t) { StrToTime(t, FormatSettings()); });
    }
}

// ScopedClock puts the fixed clock in place only for its scope. Advancing it 45 s from 23:59:30 on
// 31 January crosses both midnight and the month end. After the scope, Now() must be within 5 s of
// the system time.
TEST(Clock, ReadsTheInstalledClockAndFallsBackToTheSystem) {
    FixedClock fixed(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 30)));
    {
        ScopedClock scoped(fixed);
        EXPECT_EQ(Today(), QDate(2025, 1, 31));
        fixed.advanceSeconds(45);
        EXPECT_EQ(Now(), QDateTime(QDate(2025, 2, 1), QTime(0, 0, 15)));
        EXPECT_EQ(TimeOfDay(), QTime(0, 0, 15));
    }
    EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 5);
}

}  // namespace
}  // namespace velkoran
