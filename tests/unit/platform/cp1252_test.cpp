/*
 * Checks toCp1252 and fromCp1252 against each other: known texts in both directions, each byte
 * from 0x80 to 0x9F against a table, a round trip of all 256 byte values, and the replacement of
 * characters the code page lacks.
 */
#include "platform/cp1252.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

struct Sample {
    const char* utf8;
    QByteArray cp1252;
};

TEST(Cp1252, ConvertsSystemTextsBothWays) {
    // The literal is split after \xE7 because a hex escape would otherwise also swallow the
    // following 'a'.
    const Sample samples[] = {
        {"Orçam", QByteArray("Or\xE7"
                             "am")},
        {"Dispensação", QByteArray("Dispensa\xE7\xE3o")},
        {"€ 10", QByteArray("\x80 10")},
        {"ATENÇÃO: NÃO", QByteArray("ATEN\xC7\xC3O: N\xC3O")},
        {"šœÿ", QByteArray("\x9A\x9C\xFF")},
        {"", QByteArray()},
    };
    for (const auto& sample : samples) {
        const QString text = QString::fromUtf8(sample.utf8);
        EXPECT_EQ(toCp1252(text), sample.cp1252) << sample.utf8;
        EXPECT_EQ(fromCp1252(sample.cp1252), text) << sample.utf8;
    }
}

TEST(Cp1252, MapsEveryByteOf0x80To0x9F) {
    // One expected UTF-16 code unit per byte, indexed by byte - 0x80, and each pair is checked in
    // both directions.
    const char16_t expected[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const QByteArray one(1, static_cast<char>(byte));
        const QString character(QChar(expected[byte - 0x80]));
        EXPECT_EQ(fromCp1252(one), character) << std::hex << byte;
        EXPECT_EQ(toCp1252(character), one) << std::hex << byte;
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        all.append(static_cast<char>(byte));
    }
    // Decoding every byte and encoding the result back must give the same 256 bytes, so no byte
    // decodes to a character the encoder cannot write.
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
    EXPECT_EQ(toCp1252(QString::fromUtf8("a\u0101b\U0001F600c")), QByteArray("a?b?c"));
}

}  // namespace
}  // namespace velkoran
