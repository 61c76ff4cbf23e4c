/*
 * Text helpers for the print layouts: padding a text to a column width, a bounded run of blanks,
 * and the order number written after its station, either plain or through a FormatFloat mask.
 */
#include "ui/print/print_text.h"

#include "platform/delphi_strings.h"
#include "platform/format_float.h"

#include <algorithm>

namespace velkoran {

QString PadLeft(const QString& text, int width, QChar fill) {
    // A text already `width` long or longer, or a width of 0 or less, comes back unchanged.
    return text.size() >= width ? text : QString(width - text.size(), fill) + text;
}

QString PadRight(const QString& text, int width, QChar fill) {
    return text.size() >= width ? text : text + QString(width - text.size(), fill);
}

QString Blanks(int count, int limit) {
    return QString(std::clamp(count, 0, limit), QLatin1Char(' '));
}

QString MaskedOrderNumber(const QString& station, int number, bool useMask, const QString& mask) {
    if (!useMask) {
        return station + QLatin1Char('.') + IntToStr(number);
    }
    // The leading "." or "," is dropped from the mask and a "." always takes its place, so the
    // mask ",000" formats the number with "000" after the station and a ".".
    if (mask.startsWith(QLatin1Char('.')) || mask.startsWith(QLatin1Char(','))) {
        return station + QLatin1Char('.') + FormatFloat(mask.mid(1), number);
    }
    return station + FormatFloat(mask, number);
}

}  // namespace velkoran
