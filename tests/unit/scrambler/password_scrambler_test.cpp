#include "app/scrambler/password_scrambler.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

struct Scrambled {
    QByteArray clear;
    QByteArray stored;
};

// Expected forms worked out by hand: bits rotated left by three, bytes reversed, nibbles as
// letters.
TEST(CodificaSenha, GivesTheStoredForm) {
    const Scrambled cases[] = {
        {"", ""},
        {"A", "AK"},
        {"abc", "BLBDAL"},
        {"ABC", "BKBCAK"},  // case-sensitive: callers upper-case first
        {"ADMIN", "HCEKGKCCAK"},
        {"123456", "LBKJKBJJJBIJ"},
        {QByteArray("\x00", 1), "AA"},
        {"\xff", "PP"},
        {"jo\xe3o", "HLBLHPFD"},  // "joão" in Windows-1252
        {"JO\xc3O", "HKBKHOFC"},  // "JOÃO"
    };
    for (const Scrambled& c : cases) {
        EXPECT_EQ(CodificaSenha(c.clear), c.stored) << c.clear.toHex().constData();
    }
}

TEST(CodificaSenha, ScramblesTypedTextFromItsWindows1252Bytes) {
    EXPECT_EQ(CodificaSenha(QStringLiteral("jo\u00e3o")), QStringLiteral("HLBLHPFD"));
    EXPECT_EQ(CodificaSenha(QStringLiteral("JO\u00c3O")), QStringLiteral("HKBKHOFC"));
    EXPECT_EQ(CodificaSenha(QStringLiteral("ADMIN")), QStringLiteral("HCEKGKCCAK"));
    EXPECT_EQ(CodificaSenha(QString()), QString());
    // Not the UTF-8 form, which is one byte longer.
    EXPECT_EQ(CodificaSenha(QByteArray("jo\xc3\xa3o")), "HLBLBNHOFD");
    // Outside the code page: scrambled as "?", the byte Windows would have stored.
    EXPECT_EQ(CodificaSenha(QStringLiteral("\u4e00")),
              QString::fromLatin1(CodificaSenha(QByteArray("?"))));
}

TEST(CodificaSenha, ResultIsTwoLettersPerByteUpTo31Bytes) {
    QByteArray text;
    for (int length = 0; length < 32; ++length) {
        const QByteArray stored = CodificaSenha(text);
        EXPECT_EQ(stored.size(), 2 * length);
        for (const char letter : stored) {
            EXPECT_TRUE(letter >= 'A' && letter <= 'P') << letter;
        }
        text += static_cast<char>(0x80 + length * 3);
    }
}

// The bit length is one byte wide, so long texts wrap every 32 bytes.
TEST(CodificaSenha, LongTextsWrapEvery32Bytes) {
    QByteArray text;
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>('A' + i % 26);
    }
    EXPECT_EQ(CodificaSenha(text.left(32)), "");
    EXPECT_EQ(CodificaSenha(text.left(33)), "AK");
    EXPECT_EQ(CodificaSenha(text.left(40)), CodificaSenha(text.left(8)));
    EXPECT_EQ(CodificaSenha(text.left(64)), "");
    EXPECT_EQ(CodificaSenha(text.left(256)), "");
    EXPECT_EQ(CodificaSenha(text), CodificaSenha(text.left(12)));  // 300 = 9 * 32 + 12
}

TEST(ScramblerSteps, ConvertBetweenNumbersDigitsAndLetters) {
    EXPECT_EQ(ByteParaBinario8(0), "00000000");
    EXPECT_EQ(ByteParaBinario8(5), "00000101");
    EXPECT_EQ(ByteParaBinario8(255), "11111111");
    EXPECT_EQ(IntParaBinario(0), "00000000");
    EXPECT_EQ(IntParaBinario(6), "110");
    EXPECT_EQ(IntParaBinario(256), "100000000");
    EXPECT_EQ(BinarioParaInt(""), 0);
    EXPECT_EQ(BinarioParaInt("0110"), 6);
    EXPECT_EQ(BinarioParaInt("100000000"), 256);
    EXPECT_EQ(NibbleParaLetra("0000"), 'A');
    EXPECT_EQ(NibbleParaLetra("1010"), 'K');
    EXPECT_EQ(NibbleParaLetra("1111"), 'P');
    EXPECT_EQ(CodificaLetras(QByteArray("\x0b\xf0", 2)), "ALPA");
    EXPECT_EQ(Potencia(7, 0), 1);
    EXPECT_EQ(Potencia(2, 10), 1024);
    EXPECT_EQ(Potencia(3, 3), 27);
}

}  // namespace
}  // namespace velkoran
