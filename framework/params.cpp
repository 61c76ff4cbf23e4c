/*
 * Holds named statement parameters as an ordered list of name/value pairs matched
 * case-insensitively. They reach the engine either by binding to a Qt query by name or by
 * rewriting the text to positional "?" marks with a value list in the order the marks appear.
 */
#include "framework/params.h"

#include <algorithm>

#include "framework/db_errors.h"

namespace velkoran {

void TParams::SetValue(const QString& name, const QVariant& value) {
    for (auto& item : items_) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    items_.emplace_back(name, value);
}

QVariant TParams::Value(const QString& name) const {
    for (const auto& item : items_) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            return item.second;
        }
    }
    return {};
}

void TParams::BindTo(QSqlQuery& query) const {
    for (const auto& [name, value] : items_) {
        query.bindValue(u':' + name, value);
    }
}

QString TParams::ToPositional(const QString& sql, std::vector<QVariant>& values) const {
    QString result;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // Inside quotes every character is copied, and only the same quote character ends the
            // quoted part, so ':' inside a literal is never taken as a parameter.
            quote = c == quote ? QChar() : quote;
            result += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        }
        // Only a colon followed by a letter or underscore starts a name, so ':' followed by a
        // digit or space stays as written.
        const bool named =
            c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_');
        if (!named) {
            result += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() &&
               (sql[end].isLetterOrNumber() || sql[end] == u'_' || sql[end] == u'$')) {
            ++end;
        }
        const QString name = sql.mid(i + 1, end - i - 1);
        const auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) {
            return item.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == items_.end()) {
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
        }
        values.push_back(found->second);
        result += u'?';
        // Each use of a name adds its value again, so ':A ... :A' gives two marks and two values.
        // This jumps to the name's last character and the loop's increment moves past it.
        i = end - 1;
    }
    return result;
}

}  // namespace velkoran
