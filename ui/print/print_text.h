#pragma once

#include <QString>

namespace velkoran {

// Text pieces shared by the layouts.

// ESC/P: double width for the rest of the line, and its end.
inline const QString kDoubleWidthOn = QStringLiteral("\x0E\x1B\x0E");
inline const QString kDoubleWidthOff = QStringLiteral("\x14");

// Blanks before the text until it is `width` long; a longer text is unchanged.
QString PadLeft(const QString& text, int width, QChar fill = QLatin1Char(' '));
// The text followed by `fill` until it is `width` long; a longer text is unchanged.
QString PadRight(const QString& text, int width, QChar fill = QLatin1Char(' '));
// `count` blanks, none for 0 or less, at most `limit`.
QString Blanks(int count, int limit);

// The order's number after its station, as the title lines print it: "01.123" without the
// mask; with a mask that starts with "." or ",", the station, "." and the number formatted
// with the rest of the mask; with another mask, the station and the number in the whole mask.
QString MaskedOrderNumber(const QString& station, int number, bool useMask, const QString& mask);

}  // namespace velkoran
