/*
 * Integer parsing and formatting, trimming and upper-casing by the framework's rules. StrToInt
 * reads blanks, a sign and a base prefix, then builds an unsigned magnitude that is checked
 * against a limit after every digit before it is folded into 32 bits.
 */
#include "platform/delphi_strings.h"

#include "platform/exceptions.h"

#include <limits>

namespace velkoran {

namespace {

// Starts at base so that any character other than 0-9, a-f and A-F is rejected, and values at or
// above the base fail too: 'b' is 11, so it fails in base 10.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value = base;
    if (u >= '0' && u <= '9') {
        value = u - '0';
    } else if (u >= 'a' && u <= 'f') {
        value = u - 'a' + 10;
    } else if (u >= 'A' && u <= 'F') {
        value = u - 'A' + 10;
    }
    return value < base ? value : -1;
}

char16_t upperCp1252(char16_t c) {
    // Letters a to z and 0xE0 to 0xFE shift down by 0x20, except 0xF7; 0xFF falls outside that
    // range and is handled below.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 0x20;
    }
    switch (c) {
        case 0x0161:  // š
            return 0x0160;
        case 0x0153:  // œ
            return 0x0152;
        case 0x017E:  // ž
            return 0x017D;
        case 0x00FF:  // ÿ
            return 0x0178;
        default:
            return c;
    }
}

}  // namespace

int StrToInt(const QString& text) {
    // The message always quotes the whole original text, blanks included.
    const auto invalid = [&text] {
        return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    };
    qsizetype i = 0;
    // Only leading spaces are skipped; a trailing space fails as a non-digit, so "12 " raises the
    // error.
    while (i < text.size() && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // The prefix follows the sign, so "-$10" gives -16.
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing left after blanks, sign or prefix, as in "", "-" or "$", raises the error.
    if (i == text.size()) {
        throw invalid();
    }
    // Hexadecimal covers the whole 32 bits, as the framework reads "$FFFFFFFF" as -1.
    const std::uint64_t limit = base == 16 ? std::numeric_limits<std::uint32_t>::max()
                                : negative ? std::uint64_t{1} << 31
                                           : std::numeric_limits<std::int32_t>::max();
    // Checking after each digit keeps the magnitude within 32 bits before the next multiplication,
    // so the 64-bit value cannot overflow.
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0) {
            throw invalid();
        }
        magnitude = magnitude * base + digit;
        if (magnitude > limit) {
            throw invalid();
        }
    }
    // Keeps the low 32 bits and negates in unsigned arithmetic. "$FFFFFFFF" gives -1,
    // "-2147483648" reaches the int minimum without signed overflow, and "-$FFFFFFFF" gives 1.
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(value)) : value;
}

QString IntToStr(std::int64_t value) {
    return QString::number(value);
}

QString hexDigits(std::uint64_t bits, int digits) {
    // QString::number writes lower-case hex, hence toUpper; digits is a minimum width, and longer
    // values are not cut.
    return QString::number(bits, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString Trim(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Removes every character at or below U+0020, such as tab, newline and NUL; an all-blank text
    // gives an empty string.
    while (first < last && text[first].unicode() <= ' ') {
        ++first;
    }
    while (last > first && text[last - 1].unicode() <= ' ') {
        --last;
    }
    return text.mid(first, last - first);
}

QString AnsiUpperCase(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        // Works per UTF-16 unit; characters without a mapping are kept.
        c = QChar(upperCp1252(c.unicode()));
    }
    return upper;
}

}  // namespace velkoran
