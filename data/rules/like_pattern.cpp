/*
 * Builds LIKE patterns in which the clerk's text matches only itself: a backslash goes before each
 * \, % and _, so "5%_a" contained becomes "%5\%\_a%".
 */
#include "data/rules/like_pattern.h"

namespace velkoran {

namespace {

QString Escaped(const QString& text) {
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

}  // namespace

QString LikeContaining(const QString& text) {
    return QLatin1Char('%') + Escaped(text) + QLatin1Char('%');
}

QString LikeStartingWith(const QString& text) {
    return Escaped(text) + QLatin1Char('%');
}

}  // namespace velkoran
