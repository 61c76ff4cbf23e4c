/*
 * Formats a double with a mask of up to three sections, for positive, negative and zero values.
 * analyse counts a section's placeholders into a Layout, decimalDigits rounds the value's decimal
 * digits to that layout, and render walks the section again, placing digits, separators and
 * literal text. FormatFloat picks the section from the first section's rounded result, then redoes
 * the layout and digits for the chosen one.
 */
#include "platform/format_float.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace velkoran {

namespace {

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}
// A '0' forces a digit, and a '#' shows one only when the number has it.
bool isDigitPlace(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Visits the characters of a mask section outside quotes; quoted text goes to `literal`.
template <typename OnChar, typename OnLiteral>
void walkSection(QStringView section, OnChar onChar, OnLiteral literal) {
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (!isQuote(section[i])) {
            onChar(section[i]);
            continue;
        }
        // An unclosed quote runs to the end of the section, and setting i to the end stops the
        // loop.
        const qsizetype close = section.indexOf(section[i], i + 1);
        const qsizetype end = close < 0 ? section.size() : close;
        literal(section.sliced(i + 1, end - i - 1));
        i = end;
    }
}

// At most three sections: a ";" inside quotes is text, and whatever follows a third ";" is
// ignored.
std::vector<QStringView> splitSections(QStringView format) {
    std::vector<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    qsizetype i = 0;
    for (; i < format.size(); ++i) {
        // Only the same quote character closes a quote, so a double quote inside single quotes is
        // text.
        if (!quote.isNull()) {
            quote = format[i] == quote ? QChar() : quote;
        } else if (isQuote(format[i])) {
            quote = format[i];
        } else if (format[i] == QLatin1Char(';')) {
            sections.push_back(format.sliced(start, i - start));
            start = i + 1;
            // Stops at the third ";", so in "a;b;c;d" the "d" is ignored.
            if (sections.size() == 3) {
                return sections;
            }
        }
    }
    // A mask with no ";" has one section; a trailing ";" leaves an empty last section, which has()
    // treats as absent.
    sections.push_back(format.sliced(start));
    return sections;
}

struct Layout {
    int intPlaces = 0;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// For "#,##0.0#": intPlaces 4, first zero at place 3 so minIntDigits 1, maxDecimals 2, minDecimals
// 1, thousands true. Quoted text does not count.
Layout analyse(QStringView section) {
    Layout layout;
    bool afterPoint = false;
    int firstZero = -1;
    walkSection(
        section,
        [&](QChar c) {
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                layout.thousands = true;
            } else if (isDigitPlace(c) && !afterPoint) {
                // Every integer place from the first '0' on is forced, so "#0#" forces two digits.
                if (c == QLatin1Char('0') && firstZero < 0) {
                    firstZero = layout.intPlaces;
                }
                ++layout.intPlaces;
            } else if (isDigitPlace(c)) {
                ++layout.maxDecimals;
                if (c == QLatin1Char('0')) {
                    // Minimum decimals reach up to the last '0' after the point, so "0.#0" forces
                    // two even though a '#' comes first.
                    layout.minDecimals = layout.maxDecimals;
                }
            }
        },
        [](QStringView) {});
    layout.minIntDigits = firstZero < 0 ? 0 : layout.intPlaces - firstZero;
    return layout;
}

struct Digits {
    std::string integer;
    std::string fraction;
    bool zero = true;
};

// The magnitude's decimal digits, rounded half away from zero to the layout's decimals.
Digits decimalDigits(double value, const Layout& layout) {
    char buffer[32];
    // "%.14e" gives 15 significant digits such as "1.23450000000000e+02". Dropping the point
    // leaves the digit string, and the exponent is read from index 17, after the 'e'.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer);
    const std::string significant = text.substr(0, 1) + text.substr(2, 14);
    const int exponent = std::stoi(text.substr(17));

    std::string integer;
    std::string fraction;
    // For 123.45 the exponent is 2, so the integer part is "123" and the remaining twelve digits
    // form the fraction.
    if (exponent >= 0) {
        const std::string padded = significant + std::string(exponent + 1, '0');
        integer = padded.substr(0, exponent + 1);
        fraction = significant.size() > std::size_t(exponent + 1) ? significant.substr(exponent + 1)
                                                                  : std::string();
    } else {
        // For 0.05 the exponent is -2: the fraction gets one leading zero before the digits, and
        // the integer part stays empty.
        fraction = std::string(-exponent - 1, '0') + significant;
    }
    // Pads so the digit just past maxDecimals exists for the rounding test.
    fraction.resize(std::max<std::size_t>(fraction.size(), layout.maxDecimals + 1), '0');
    std::string kept = integer + fraction.substr(0, layout.maxDecimals);
    // Rounds on the decimal text: 0.125 with two decimals keeps "12", sees '5' and gives "13". For
    // 9.99 with one decimal the carry turns "99" into "100", that is 10.0.
    if (fraction[layout.maxDecimals] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[i] == '9'; --i) {
            kept[i] = '0';
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i];
        }
    }

    Digits digits;
    // Zero is judged after rounding, so -0.004 with two decimals counts as zero.
    digits.zero = kept.find_first_not_of('0') == std::string::npos;
    digits.integer = kept.substr(0, kept.size() - layout.maxDecimals);
    digits.fraction = kept.substr(kept.size() - layout.maxDecimals);
    // Strips all leading zeros, possibly leaving nothing, then pads back to minIntDigits: 0.5 with
    // "#.##" prints ".5", and with "0.##" it prints "0.5".
    digits.integer.erase(0, digits.integer.find_first_not_of('0'));
    if (digits.integer.size() < std::size_t(layout.minIntDigits)) {
        digits.integer.insert(0, layout.minIntDigits - digits.integer.size(), '0');
    }
    // Trims trailing zeros down to minDecimals, so 1.50 with "0.0#" gives "1.5".
    while (digits.fraction.size() > std::size_t(layout.minDecimals) &&
           digits.fraction.back() == '0') {
        digits.fraction.pop_back();
    }
    return digits;
}

// The minus, when asked for, comes before any text of the section.
QString render(QStringView section, const Layout& layout, const Digits& digits, bool minus,
               const FormatSettings& settings) {
    QString out;
    if (minus) {
        out += QLatin1Char('-');
    }
    const int intLength = static_cast<int>(digits.integer.size());
    int emitted = 0;
    int place = 0;
    std::size_t fractionIndex = 0;
    bool afterPoint = false;
    // Every integer digit not yet shown beyond the placeholders still to come goes out now.
    const auto emitIntegerDigits = [&](int placesAfter) {
        while (intLength - emitted > placesAfter) {
            out += QLatin1Char(digits.integer[emitted++]);
            const int remaining = intLength - emitted;
            if (layout.thousands && remaining > 0 && remaining % 3 == 0) {
                out += settings.thousandSeparator;
            }
        }
    };
    walkSection(
        section,
        [&](QChar c) {
            // Only the first point counts; any later '.' falls through and is copied as text.
            if (c == QLatin1Char('.') && !afterPoint) {
                afterPoint = true;
                // Flushes the remaining integer digits, which matters when the mask has fewer
                // places than the number has digits, as with ".00" and 12.5.
                emitIntegerDigits(0);
                // The separator appears only when fraction digits remain, so 2 with "0.##" gives
                // "2".
                if (!digits.fraction.empty()) {
                    out += settings.decimalSeparator;
                }
            } else if (c == QLatin1Char(',')) {
                // Asks for grouping, which the digits already carry; never printed itself.
            } else if (isDigitPlace(c) && !afterPoint) {
                emitIntegerDigits(layout.intPlaces - ++place);
            } else if (isDigitPlace(c)) {
                if (fractionIndex < digits.fraction.size()) {
                    out += QLatin1Char(digits.fraction[fractionIndex++]);
                }
            } else {
                // Any other character, such as '-', '%' or a space, is copied as it is.
                out += c;
            }
        },
        [&](QStringView literal) { out += literal; });
    return out;
}

}  // namespace

QString FormatFloat(const QString& format, double value, const FormatSettings& settings) {
    // NaN and infinities are handled before any mask is read.
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    if (format.isEmpty()) {
        // An empty format gives up to 15 significant digits with the settings' decimal separator
        // and no grouping.
        return QString::number(value, 'g', 15).replace(QLatin1Char('.'), settings.decimalSeparator);
    }
    const std::vector<QStringView> sections = splitSections(format);
    const auto has = [&](std::size_t i) { return sections.size() > i && !sections[i].isEmpty(); };

    // The choice rests on the first section's rounding: -0.001 with "0.00;(0.00);zero" rounds to
    // zero and takes the third section.
    Layout layout = analyse(sections[0]);
    Digits digits = decimalDigits(value, layout);
    std::size_t chosen = 0;
    if (digits.zero && has(2)) {
        chosen = 2;
    } else if (!digits.zero && value < 0 && has(1)) {
        chosen = 1;
    }
    if (chosen != 0) {
        layout = analyse(sections[chosen]);
        digits = decimalDigits(value, layout);
    }
    // A negative value that rounds to zero in the first section loses its minus, so "-0" is never
    // shown.
    const bool minus = chosen == 0 && value < 0 && !digits.zero;
    return render(sections[chosen], layout, digits, minus, settings);
}

std::int64_t Round(double value) {
    // std::nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace velkoran
