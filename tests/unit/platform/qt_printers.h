/*
 * Declares the PrintTo overloads gtest uses to show QString and QStringList values: each string in
 * quotes, and a list as its items followed by blanks inside braces.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for Qt text values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}
