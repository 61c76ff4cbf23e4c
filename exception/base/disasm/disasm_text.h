// Number texts shared by the disassemblers: "$" and upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv::disasm_text {

// At least Digits upper-case hexadecimal digits.
std::string Hex(uint64_t Value, int Digits);
// "$" + Hex.
std::string Dollar(uint64_t Value, int Digits);
// "$" or "-$" with the magnitude, for signed immediates.
std::string SignedDollar(int64_t Value, int Digits);
// "+$" or "-$" with the magnitude, for a displacement after a register.
std::string Displacement(int64_t Value, int Digits);
// Prefixes and mnemonic padded with blanks to eight characters (at least one blank), then the
// operands.
std::string Instruction(const std::string& Prefixes, const std::string& Mnemonic,
                        const std::string& Operands);

}  // namespace zivovaduv::disasm_text
