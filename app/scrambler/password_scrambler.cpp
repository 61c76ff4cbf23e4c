/*
 * Turns a Windows-1252 text into the scrambled letters of the users table. CodificaSenha spells
 * every byte as eight binary digits, rotates the digit text, regroups it into bytes from the end
 * and hands those to CodificaLetras, which spells each byte as two letters. The smaller functions
 * are the digit conversions those steps share.
 */
#include "app/scrambler/password_scrambler.h"

#include "platform/cp1252.h"

namespace velkoran {

namespace {

constexpr int kRotation = 3;
constexpr int kByteDigits = 8;

}  // namespace

QByteArray CodificaSenha(const QByteArray& windows1252) {
    // A size of 256 bytes or more is taken modulo 256 before the bits are built.
    const int used = windows1252.size() % 256;
    QByteArray bits;
    for (int i = 0; i < used; ++i) {
        bits += ByteParaBinario8(static_cast<unsigned char>(windows1252[i]));
    }
    // The stored forms were made with the bit length held in one byte.
    const int length = bits.size() % 256;
    // For one byte of value 1, bits "00000001" rotate to "00001000" (8), which CodificaLetras
    // spells "AI".
    const QByteArray rotated =
        (length > kRotation ? bits.mid(kRotation, length - kRotation) : QByteArray()) +
        bits.left(kRotation);

    // length is always a multiple of 8, so the groups below come out whole.
    QByteArray bytes;
    QByteArray group;
    // Walking from the end and prepending means the last eight digits make the first output byte.
    for (int position = length; position >= 1; --position) {
        group.prepend(rotated[position - 1]);
        if (group.size() == kByteDigits) {
            bytes += static_cast<char>(BinarioParaInt(group));
            group.clear();
        }
    }
    return CodificaLetras(bytes);
}

QString CodificaSenha(const QString& text) {
    return QString::fromLatin1(CodificaSenha(toCp1252(text)));
}

QByteArray CodificaLetras(const QByteArray& bytes) {
    QByteArray letters;
    letters.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const QByteArray digits = ByteParaBinario8(static_cast<unsigned char>(byte));
        letters += NibbleParaLetra(digits.left(4));
        letters += NibbleParaLetra(digits.mid(4));
    }
    return letters;
}

QByteArray ByteParaBinario8(unsigned char value) {
    return IntParaBinario(value).rightJustified(kByteDigits, '0');
}

QByteArray IntParaBinario(int value) {
    if (value == 0) {
        return QByteArray(kByteDigits, '0');
    }
    QByteArray digits;
    // Digits are prepended as the remainders come out, so the most significant digit ends up
    // first; 5 gives "101".
    for (; value > 0; value /= 2) {
        digits.prepend(value % 2 == 1 ? '1' : '0');
    }
    return digits;
}

int BinarioParaInt(const QByteArray& digits) {
    int value = 0;
    for (int i = 0; i < digits.size(); ++i) {
        if (digits[i] == '1') {
            value += Potencia(2, digits.size() - 1 - i);
        }
    }
    return value;
}

char NibbleParaLetra(const QByteArray& nibble) {
    return static_cast<char>('A' + BinarioParaInt(nibble));
}

int Potencia(int base, int exponent) {
    int result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= base;
    }
    return result;
}

}  // namespace velkoran
