#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace velkoran {

// The number and date conventions of the conversions below. The program keeps one process-wide
// instance and changes it as the system does (short date format at start-up, "." and "," as
// separators at activation); the C locale is never consulted. The defaults are those of the
// Brazilian Portuguese Windows the system ran on.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    // January first; Sunday first.
    QStringList shortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun",
                                   "jul", "ago", "set", "out", "nov", "dez"};
    QStringList longMonthNames = {"janeiro",  "fevereiro", "março",    "abril",
                                  "maio",     "junho",     "julho",    "agosto",
                                  "setembro", "outubro",   "novembro", "dezembro"};
    QStringList shortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    QStringList longDayNames = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                "quinta-feira", "sexta-feira",   "sábado"};
    // A two-digit year read from text falls within this many years before the current one.
    int twoDigitYearCenturyWindow = 50;
};

// The program's own instance.
FormatSettings& processFormatSettings();

}  // namespace velkoran
