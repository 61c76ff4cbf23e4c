/*
 * Each PrintTo here is found by GoogleTest through argument-dependent lookup, which is why they
 * sit in Qt's namespace; the list form reuses the string form for every item.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// Readable Qt values in GoogleTest failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << value.typeName() << "(" << value.toString().toStdString() << ")";
}
// A list of "a" and "b" prints as {"a" "b" }, with a space after every item.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}
QT_END_NAMESPACE
