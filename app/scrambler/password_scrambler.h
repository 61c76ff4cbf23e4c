#pragma once

#include <QByteArray>
#include <QString>

namespace velkoran {

// The users table holds names and passwords only in this scrambled form, and every program
// of the suite that fills or checks that table must produce it bit for bit. The text is read
// as one big-endian bit string, rotated left by three bits, cut into bytes whose order is
// reversed, and each byte is spelt as two capital letters "A" (0) to "P" (15), high nibble
// first. The input is Windows-1252 bytes, never UTF-8, or accented names would scramble
// differently; the QString overload below converts typed text accordingly. A bare string
// literal fits both overloads and does not compile: say QByteArray or QString.
//
// The bit length is kept in one byte, as the stored forms always were: a text of 32 bytes
// or more scrambles like its first (length modulo 32) bytes, and one of exactly 32 bytes
// gives the empty text.
QByteArray CodificaSenha(const QByteArray& windows1252);

// The same for a typed text: scrambles its Windows-1252 form (a character outside that code
// page counts as "?") and gives the letters as text.
QString CodificaSenha(const QString& text);

// The steps of the scrambler, on texts of "0"/"1" digits.

// For each byte, the letter "A" + high nibble followed by "A" + low nibble.
QByteArray CodificaLetras(const QByteArray& bytes);

// Eight digits, most significant first, filled on the left with "0".
QByteArray ByteParaBinario8(unsigned char value);

// The base-2 digits of a non-negative value without leading zeros; "00000000" for 0.
QByteArray IntParaBinario(int value);

// The value of a text of at most 30 base-2 digits; any digit other than "1" counts as 0.
int BinarioParaInt(const QByteArray& digits);

// "0000" gives 'A', "0001" 'B', ..., "1111" 'P'.
char NibbleParaLetra(const QByteArray& nibble);

// base to the power exponent (exponent >= 0); exponent 0 gives 1.
int Potencia(int base, int exponent);

}  // namespace velkoran
