#pragma once

#include "platform/format_settings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace velkoran {

// Formats with the framework's date and time patterns: d dd ddd dddd ddddd dddddd, m mm mmm
// mmmm, yy yyyy, h hh, n nn (or m mm right after an hour), s ss, z zzz, c, t tt, am/pm a/p
// ampm, "/" the date separator, ":" the time separator, text in quotes copied. So "dd/mm/yy",
// "hh:nn" and "ddmm" read as on Windows.
QString FormatDateTime(const QString& format, const QDateTime& value,
                       const FormatSettings& settings = processFormatSettings());
QString FormatDateTime(const QString& format, const QDate& value,
                       const FormatSettings& settings = processFormatSettings());

// Reads a date in the order of the short date format (day, month, year for "dd/mm/yyyy"),
// parts divided by the date separator. Without a year the year is the clock's; a year of
// one or two digits falls within the century window before the clock's year. Anything else
// raises EConvertError "'<text>' is not a valid date".
QDate StrToDate(const QString& text, const FormatSettings& settings = processFormatSettings());

// Reads "h[:n[:s[.z]]]", optionally with AM or PM before or after it. Anything else raises
// EConvertError "'<text>' is not a valid time".
QTime StrToTime(const QString& text, const FormatSettings& settings = processFormatSettings());

}  // namespace velkoran
