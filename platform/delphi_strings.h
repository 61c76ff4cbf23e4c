#pragma once

#include <QString>
#include <QStringView>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace velkoran {

// String and integer conversions with the framework's rules.

// Leading blanks and one sign, then decimal digits, or hexadecimal after "$" or "0x". Anything
// else, nothing at all or a value beyond 32 bits raises EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

QString IntToStr(std::int64_t value);

QString hexDigits(std::uint64_t bits, int digits);

// Upper-case hexadecimal, at least `digits` digits; a negative value shows its two's
// complement in the width of its type (32 bits for int, 64 for a 64-bit integer).
template <std::integral Integer>
QString IntToHex(Integer value, int digits) {
    return hexDigits(static_cast<std::make_unsigned_t<Integer>>(value), digits);
}

// Removes leading and trailing blanks and control characters.
QString Trim(const QString& text);

// Upper case by the Windows-1252 rules, the same as the database's UPPER on a WIN1252 column:
// accented Latin letters, "š", "œ", "ž" and "ÿ" have their capitals; "ß", "µ" and characters
// outside the code page stay as they are.
QString AnsiUpperCase(const QString& text);

}  // namespace velkoran
