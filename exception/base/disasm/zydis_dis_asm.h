// The x86-64 disassembler for the code of this process: Zydis decodes, and the text follows
// the conventions of the 32-bit decoder (lower-case mnemonic padded to eight characters,
// operands separated by ", ", "$" and upper-case hexadecimal, "byte ptr" .. "qword ptr").
#pragma once

#include <Zydis/Decoder.h>

#include "exception/base/disasm/instruction_decoder.h"

namespace zivovaduv {

class TZydisDisAsm : public TInstructionDecoder {
  public:
    explicit TZydisDisAsm(const TMemoryReader& Memory);

    uint32_t DisassembleInstruction(uint64_t Address, std::string& Text) override;
    int AddressDigits() const override { return 16; }

  private:
    ZydisDecoder Decoder;
};

}  // namespace zivovaduv
