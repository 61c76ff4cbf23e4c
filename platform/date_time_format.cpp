/*
 * Formats dates and times with the framework's pattern letters and reads date and time text back.
 * DateTimeWriter scans a pattern left to right, copying quoted text, expanding AM/PM markers and
 * turning each run of one character into a field. For c, t, ddddd and dddddd it recurses into the
 * settings' own patterns, at most two levels deep. Scanner moves through a text, skipping spaces
 * before each number, separator or word. scanDate and scanTime return nothing on any mismatch,
 * which StrToDate and StrToTime turn into EConvertError.
 */
#include "platform/date_time_format.h"

#include "platform/clock.h"
#include "platform/exceptions.h"

#include <optional>

namespace velkoran {

namespace {

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Pads to at least two digits without cutting longer values, so 7 gives "07" and 123 stays "123".
QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Matches only at the start of rest and ignores case, so "AM/PM", "Am/Pm" and "am/pm" all count.
bool startsWithAmPm(QStringView rest) {
    return rest.startsWith(u"am/pm", Qt::CaseInsensitive) ||
           rest.startsWith(u"a/p", Qt::CaseInsensitive) ||
           rest.startsWith(u"ampm", Qt::CaseInsensitive);
}

// An hour shows on the 12-hour clock when an AM/PM marker follows it in the pattern.
bool twelveHourClockAfter(QStringView format) {
    // Searches the whole rest of the pattern, not just the next characters, so "hh:nn am/pm" gives
    // a 12-hour hour. Quoted text is skipped so a marker inside quotes does not count, and an
    // unclosed quote ends the search with false.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (isQuote(format[i])) {
            const qsizetype close = format.indexOf(format[i], i + 1);
            if (close < 0) {
                return false;
            }
            i = close;
        } else if (startsWithAmPm(format.sliced(i))) {
            return true;
        }
    }
    return false;
}

class DateTimeWriter {
  public:
    // Splits the value once; the settings are held by reference and must outlive the writer.
    DateTimeWriter(const QDateTime& value, const FormatSettings& settings)
        : date_(value.date()), time_(value.time()), settings_(settings) {}

    QString write(QStringView format, int depth = 0) {
        QString out;
        // Remembers the previous field letter. Non-letters and quoted text leave it unchanged, so
        // the "mm" in "hh:mm" still reads as minutes.
        QChar lastLetter;
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            // Copies quoted text without its quotes; an unclosed quote copies the rest of the
            // pattern, and i then passes the end, which stops the loop.
            if (isQuote(c)) {
                const qsizetype close = format.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? format.size() : close;
                out += format.sliced(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            // Checked before run counting so that "am/pm" is not read as a run of a's.
            if (c.toUpper() == QLatin1Char('A') && startsWithAmPm(format.sliced(i))) {
                i += amPm(format.sliced(i), out);
                continue;
            }
            // Runs are case-sensitive: "dD" is two day fields of count 1, while "dd" is one field
            // of count 2.
            qsizetype count = 1;
            while (i + count < format.size() && format[i + count] == c) {
                ++count;
            }
            QChar letter = c.toUpper();
            // M right after an hour becomes minutes: in "hh:mm" the second run is minutes, while
            // "mm/yy" with no hour before it is the month.
            if (letter == QLatin1Char('M') && lastLetter == QLatin1Char('H')) {
                letter = QLatin1Char('N');
            }
            if (letter.isLetter()) {
                lastLetter = letter;
            }
            // A character that is not a field is copied as its whole run, so "--" stays "--".
            if (!field(letter, count, format.sliced(i + count), depth, out)) {
                out += format.sliced(i, count);
            }
            i += count;
        }
        return out;
    }

  private:
    // Writes one field; false when the character is not a field and is copied as it is.
    bool field(QChar letter, qsizetype count, QStringView rest, int depth, QString& out) {
        switch (letter.unicode()) {
            case 'Y':
                // One or two y's give the year modulo 100 as two digits (2024 gives "24"); three
                // or more give the full number.
                out += count <= 2 ? twoDigits(date_.year() % 100) : QString::number(date_.year());
                return true;
            case 'M':
                // Four or more m's give the long name; QList::value yields an empty string when a
                // name list has fewer than twelve entries.
                out += count == 1   ? QString::number(date_.month())
                       : count == 2 ? twoDigits(date_.month())
                       : count == 3 ? settings_.shortMonthNames.value(date_.month() - 1)
                                    : settings_.longMonthNames.value(date_.month() - 1);
                return true;
            case 'D':
                out += dayField(count, depth);
                return true;
            case 'H': {
                int hour = time_.hour();
                // The 12-hour clock maps 0 to 12, 13 to 1 and leaves 12 as 12.
                if (twelveHourClockAfter(rest)) {
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                }
                out += count == 1 ? QString::number(hour) : twoDigits(hour);
                return true;
            }
            case 'N':
                out += count == 1 ? QString::number(time_.minute()) : twoDigits(time_.minute());
                return true;
            case 'S':
                out += count == 1 ? QString::number(time_.second()) : twoDigits(time_.second());
                return true;
            case 'Z':
                // Any count above one pads to three digits, so 5 ms gives "005" for "zz" and "zzz"
                // and "5" for "z".
                out += count == 1 ? QString::number(time_.msec())
                                  : QString::number(time_.msec()).rightJustified(3, u'0');
                return true;
            case 'C':
                // Shows the short date, then the long time only when the time is not midnight. The
                // date-only FormatDateTime passes midnight, so there "c" is just the date.
                out += nested(settings_.shortDateFormat, depth);
                if (time_ != QTime(0, 0)) {
                    out += QLatin1Char(' ') + nested(settings_.longTimeFormat, depth);
                }
                return true;
            case 'T':
                // "t" gives the short time format, and "tt" or a longer run gives the long one.
                out += nested(count == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat,
                              depth);
                return true;
            case '/':
                // Prints the settings' separator once for each character of the run.
                out += QString(count, settings_.dateSeparator);
                return true;
            case ':':
                out += QString(count, settings_.timeSeparator);
                return true;
            default:
                return false;
        }
    }

    QString dayField(qsizetype count, int depth) {
        // Qt numbers Monday as 1 to Sunday as 7; modulo 7 puts Sunday at 0 for the name lists.
        const int weekday = date_.dayOfWeek() % 7;  // Sunday first
        switch (count) {
            case 1:
                return QString::number(date_.day());
            case 2:
                return twoDigits(date_.day());
            case 3:
                return settings_.shortDayNames.value(weekday);
            case 4:
                return settings_.longDayNames.value(weekday);
            case 5:
                return nested(settings_.shortDateFormat, depth);
            // Six or more d's give the long date format.
            default:
                return nested(settings_.longDateFormat, depth);
        }
    }

    // A pattern inside a pattern; the depth stops settings that name themselves.
    QString nested(const QString& format, int depth) {
        // Allows two nested levels: depths 0, 1 and 2 write, and a third level returns empty, so a
        // setting that contains its own letter stops.
        return depth < 2 ? write(format, depth + 1) : QString();
    }

    // Returns how many pattern characters the marker used.
    qsizetype amPm(QStringView at, QString& out) {
        const bool pm = time_.hour() >= 12;
        if (at.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            // Copies the pattern's own letters, keeping their case: at 15:00 "AM/PM" gives "PM"
            // and "am/pm" gives "pm".
            const QStringView word = pm ? at.sliced(3, 2) : at.first(2);
            out += word.toString();
            return 5;
        }
        if (at.startsWith(u"a/p", Qt::CaseInsensitive)) {
            // Prints the single letter as written in the pattern, for example "p" or "P".
            out += pm ? at[2] : at[0];
            return 3;
        }
        // Only "ampm" uses the strings from the settings.
        out += pm ? settings_.timePMString : settings_.timeAMString;
        return 4;
    }

    QDate date_;
    QTime time_;
    const FormatSettings& settings_;
};

// Reads the parts of a date or time text, skipping blanks before each part.
class Scanner {
  public:
    // Keeps a reference, so the text must outlive the scanner.
    explicit Scanner(const QString& text) : text_(text) {}

    // Only U+0020 counts as a blank; tabs and other white space stop parsing.
    void skipBlanks() {
        while (position_ < text_.size() && text_[position_] == QLatin1Char(' ')) {
            ++position_;
        }
    }

    // Up to four digits, as the framework reads date and time numbers.
    bool number(int& value, int& length) {
        // ASCII digits only. The four-digit cap means "12345" reads 1234 and leaves "5", which
        // later fails the end check.
        skipBlanks();
        value = 0;
        length = 0;
        while (position_ < text_.size() && length < 4 && text_[position_].isDigit() &&
               text_[position_].unicode() < 0x80) {
            value = value * 10 + text_[position_++].digitValue();
            ++length;
        }
        return length > 0;
    }

    bool character(QChar c) {
        skipBlanks();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    // An empty word never matches, so an empty AM or PM string in the settings cannot match every
    // text.
    bool word(const QString& w) {
        skipBlanks();
        if (!w.isEmpty() &&
            QStringView(text_).sliced(position_).startsWith(w, Qt::CaseInsensitive)) {
            position_ += w.size();
            return true;
        }
        return false;
    }

    // Trailing spaces are allowed before the end.
    bool atEnd() {
        skipBlanks();
        return position_ == text_.size();
    }

  private:
    const QString& text_;
    qsizetype position_ = 0;
};

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The first Y, M or D in the pattern decides the order, so "dd/mm/yyyy" is day first; a pattern
// with none of them falls back to month first.
DateOrder dateOrder(const QString& shortDateFormat) {
    for (QChar c : shortDateFormat) {
        switch (c.toUpper().unicode()) {
            case 'Y':
                return DateOrder::YearMonthDay;
            case 'M':
                return DateOrder::MonthDayYear;
            case 'D':
                return DateOrder::DayMonthYear;
            default:
                break;
        }
    }
    return DateOrder::MonthDayYear;
}

// At least two numbers with a separator are needed; a third is optional.
std::optional<QDate> scanDate(const QString& text, const FormatSettings& settings) {
    Scanner scan(text);
    int n1, n2, n3, l1, l2, l3;
    if (!scan.number(n1, l1) || !scan.character(settings.dateSeparator) || !scan.number(n2, l2)) {
        return std::nullopt;
    }
    const DateOrder order = dateOrder(settings.shortDateFormat);
    // Today reads the installed clock, so a ScopedClock fixes the default year in tests.
    const int currentYear = Today().year();
    int year = currentYear;
    // With only two parts, year-first order still reads month then day: "3/4" under "yyyy/mm/dd"
    // is the 4th of March of the clock's year.
    int month = order == DateOrder::DayMonthYear ? n2 : n1;
    int day = order == DateOrder::DayMonthYear ? n1 : n2;
    if (scan.character(settings.dateSeparator)) {
        if (!scan.number(n3, l3)) {
            return std::nullopt;
        }
        int yearLength = l3;
        year = n3;
        // In year-first order the first number is the year, and its own digit count decides
        // whether it is widened.
        if (order == DateOrder::YearMonthDay) {
            year = n1;
            month = n2;
            day = n3;
            yearLength = l1;
        }
        // With clock year 2070 and a window of 50, windowStart is 2020: "30" becomes 2030, and
        // "10" becomes 2010, which is before 2020, so it moves to 2110. A window of 0 only adds
        // the century of the clock's year.
        if (yearLength <= 2) {
            const int windowStart = currentYear - settings.twoDigitYearCenturyWindow;
            year += windowStart / 100 * 100;
            if (settings.twoDigitYearCenturyWindow > 0 && year < windowStart) {
                year += 100;
            }
        }
    }
    if (!scan.atEnd()) {
        return std::nullopt;
    }
    // QDate rejects month 13, day 31 in a 30-day month and similar; the year test also refuses
    // year 0 and below.
    const QDate date(year, month, day);
    return date.isValid() && year >= 1 ? std::optional<QDate>(date) : std::nullopt;
}

// -1 when no marker, 0 for AM, 12 for PM.
int scanAmPm(Scanner& scan, const FormatSettings& settings) {
    // Tries the settings' strings first, then plain "AM" and "PM", all ignoring case; the result
    // is the hour to add.
    if (scan.word(settings.timeAMString) || scan.word(QStringLiteral("AM"))) {
        return 0;
    }
    if (scan.word(settings.timePMString) || scan.word(QStringLiteral("PM"))) {
        return 12;
    }
    return -1;
}

std::optional<QTime> scanTime(const QString& text, const FormatSettings& settings) {
    Scanner scan(text);
    // A marker may come before the number; if found here, the one after is not looked for.
    int baseHour = scanAmPm(scan, settings);
    int hour, minute = 0, second = 0, msec = 0, length;
    if (!scan.number(hour, length)) {
        return std::nullopt;
    }
    if (scan.character(settings.timeSeparator)) {
        if (!scan.number(minute, length)) {
            return std::nullopt;
        }
        if (scan.character(settings.timeSeparator)) {
            if (!scan.number(second, length)) {
                return std::nullopt;
            }
            // Milliseconds come only after seconds and read the digits as written, up to four, so
            // "12:00:00.5" gives 5 ms.
            if (scan.character(settings.decimalSeparator) && !scan.number(msec, length)) {
                return std::nullopt;
            }
        }
    }
    // A second marker after a leading one is left unread, so it fails the end check.
    if (baseHour < 0) {
        baseHour = scanAmPm(scan, settings);
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12: 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        if (hour == 0 || hour > 12) {
            return std::nullopt;
        }
        hour = hour % 12 + baseHour;
    }
    // QTime::isValid rejects values such as minute 60 or four-digit milliseconds above 999.
    if (!scan.atEnd() || !QTime::isValid(hour, minute, second, msec)) {
        return std::nullopt;
    }
    return QTime(hour, minute, second, msec);
}

}  // namespace

QString FormatDateTime(const QString& format, const QDateTime& value,
                       const FormatSettings& settings) {
    return DateTimeWriter(value, settings).write(format);
}

QString FormatDateTime(const QString& format, const QDate& value, const FormatSettings& settings) {
    return FormatDateTime(format, QDateTime(value, QTime(0, 0)), settings);
}

// Any failure of the scan, including trailing text, raises the conversion error with the original
// text.
QDate StrToDate(const QString& text, const FormatSettings& settings) {
    if (const auto date = scanDate(text, settings)) {
        return *date;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

QTime StrToTime(const QString& text, const FormatSettings& settings) {
    if (const auto time = scanTime(text, settings)) {
        return *time;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
}

}  // namespace velkoran
