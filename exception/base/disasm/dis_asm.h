// The 32-bit x86 disassembler (with MMX and x87) driven by text templates.
//
// A template is the mnemonic padded to eight characters and the operands separated by ", ".
// Operand codes start with "#", a kind letter and size letters, and eat one blank after them:
//   #E  register or memory of ModRM        #G  register of the reg field
//   #L  word memory, or a register of the operand size
//   #M  memory only                        #R  general register of r/m (mod ignored)
//   #I  immediate, unsigned text           #H  immediate, signed text (add adc sbb sub cmp)
//   #J  relative target (j jump, c call)   #O  memory offset
//   #A  far pointer                        #S  segment register
//   #C  #D  control and debug register     #P  MMX register of reg
//   #Q  MMX register or memory             #N  MMX register of r/m (register only)
// Size letters: b byte, w word, d dword, q qword, t ten bytes, v word or dword by the operand
// size, p far pointer, a operand pair, e byte sign-extended to the operand size.
// Codes starting with "@" steer the decoding:
//   @e + letters  "e" + letters with 32-bit operands, the letters alone with 16-bit ones
//   @a + letters  the same by the address size
//   @c2           0F escape: template of the next byte in the two-byte table
//   @ca .. @ch    x87 escapes D8 .. DF: register form for ModRM above BF, else memory form
//   @pe @pc @ps @pd @pf @pg  segment override for the next memory operand, then next byte
//   @pl @pr @pn   lock, rep and repne prefixes, then the next byte
//   @so @sa       operand and address size become 16 bits, then the next byte
//   @ga .. @gj    group: text from the group table by the ModRM reg field
//   @h1 .. @h4    text from the group suffix set by the ModRM reg field
//   @o2 @o4 @o8   size letter: w, d, q with 32-bit operands; b, w, d with 16-bit ones
//   @m            marks the instruction (the tables mark the returns)
// A null table entry is an encoding without an instruction; an empty suffix writes nothing.
#pragma once

#include "exception/base/disasm/instruction_decoder.h"

namespace zivovaduv {

class TDisAsm : public TInstructionDecoder {
  public:
    using TInstructionDecoder::TInstructionDecoder;

    uint32_t DisassembleInstruction(uint64_t Address, std::string& Text) override;
    int AddressDigits() const override { return 8; }
};

}  // namespace zivovaduv
