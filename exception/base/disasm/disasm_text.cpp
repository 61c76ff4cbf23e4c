/*
 * Formats the numbers and instruction text shared by the disassemblers: upper-case hexadecimal
 * after "$", signed forms for immediates and displacements, and the mnemonic padded to the operand
 * column.
 */
#include "exception/base/disasm/disasm_text.h"

namespace zivovaduv::disasm_text {

std::string Hex(uint64_t Value, int Digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Zero still produces one digit. Padding only adds digits and never cuts, so Hex(0x1F, 4)
    // gives "001F" and Hex(0x12345, 2) gives "12345".
    do {
        text.insert(text.begin(), kDigits[Value & 15]);
        Value >>= 4;
    } while (Value != 0);
    if (static_cast<int>(text.size()) < Digits) {
        text.insert(0, Digits - text.size(), '0');
    }
    return text;
}

std::string Dollar(uint64_t Value, int Digits) {
    return "$" + Hex(Value, Digits);
}

namespace {

uint64_t Magnitude(int64_t Value) {
    // The value is negated in unsigned arithmetic, so the most negative int64_t gives its true
    // magnitude without overflow.
    return Value < 0 ? ~static_cast<uint64_t>(Value) + 1 : static_cast<uint64_t>(Value);
}

}  // namespace

std::string SignedDollar(int64_t Value, int Digits) {
    return (Value < 0 ? "-$" : "$") + Hex(Magnitude(Value), Digits);
}

std::string Displacement(int64_t Value, int Digits) {
    return (Value < 0 ? "-$" : "+$") + Hex(Magnitude(Value), Digits);
}

std::string Instruction(const std::string& Prefixes, const std::string& Mnemonic,
                        const std::string& Operands) {
    std::string text = Prefixes + Mnemonic;
    if (!Operands.empty()) {
        // Short text is padded to column 8, and longer text gets one blank: "lock add" has 8
        // characters and receives a single blank.
        text.append(text.size() < 8 ? 8 - text.size() : 1, ' ');
        text += Operands;
    }
    return text;
}

}  // namespace zivovaduv::disasm_text
