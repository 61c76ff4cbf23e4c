/*
 * Converts between Windows-1252 bytes and text. Bytes below 0x80 and from 0xA0 up map to the code
 * point of the same value, and the 32 bytes between go through one table. Writing searches that
 * table in reverse and falls back to "?".
 */
#include "platform/cp1252.h"

#include <QList>
#include <array>

namespace velkoran {

namespace {

// Characters of the bytes 0x80 to 0x9F; the other bytes are their own Latin-1 character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the byte for a character, or -1 when the code page has no such character; the search is
// linear over the 32 table entries.
int byteOf(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<int>(character);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

}  // namespace

QString fromCp1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // Only values from 0x80 to 0x9F index the table, so value - 0x80 stays within its 32
        // entries.
        text.append(value >= 0x80 && value < 0xA0 ? QChar(kHighControls[value - 0x80])
                                                  : QChar(value));
    }
    return text;
}

QByteArray toCp1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Walks code points rather than UTF-16 units, so a surrogate pair outside the code page
    // becomes a single "?".
    for (char32_t character : text.toUcs4()) {
        const int value = byteOf(character);
        bytes.append(value < 0 ? '?' : static_cast<char>(value));
    }
    return bytes;
}

}  // namespace velkoran
