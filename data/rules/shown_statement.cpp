/*
 * Renders an SQL text with its named parameters written in as literals, for messages to the clerk.
 * Each ":NAME" match is replaced by that parameter's value, and the text between matches is kept
 * as it is.
 */
#include "data/rules/shown_statement.h"

#include "platform/date_time_format.h"

#include <QDate>
#include <QRegularExpression>

namespace velkoran {

namespace {

QString WrittenValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return QLatin1Char('\'') + FormatDateTime(QStringLiteral("mm/dd/yy"), value.toDate()) +
               QLatin1Char('\'');
    // Apostrophes are doubled as SQL writes them: O'Brien gives 'O''Brien'.
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + value.toString().replace(u'\'', QStringLiteral("''")) +
               QLatin1Char('\'');
    // Any other type, numbers included, is written as QVariant's plain text, with no quotes.
    return value.toString();
}

}  // namespace

QString ShownStatement(const QString& sql, const TParams& params) {
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    QString shown;
    qsizetype from = 0;
    for (auto match = name.globalMatch(sql); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        shown += sql.mid(from, found.capturedStart() - from) +
                 WrittenValue(params.Value(found.captured(1)));
        from = found.capturedEnd();
    }
    return shown + sql.mid(from);
}

}  // namespace velkoran
