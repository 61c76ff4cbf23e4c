// Capstone's decoding of 32-bit code, in the shape of our parsed text.
#include <capstone/capstone.h>

#include <sstream>

#include "tests/unit/zd_disasm/oracle/decoded_instruction.h"

namespace zivovaduv::disasm_oracle {

TCapstone::TCapstone() {
    csh handle = 0;
    cs_open(CS_ARCH_X86, CS_MODE_32, &handle);
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    Handle = handle;
}

TCapstone::~TCapstone() {
    csh handle = Handle;
    cs_close(&handle);
}

TDecodedInstruction TCapstone::Decode(std::span<const uint8_t> Code, uint64_t Address) const {
    TDecodedInstruction result;
    cs_insn* instruction = nullptr;
    if (cs_disasm(Handle, Code.data(), Code.size(), Address, 1, &instruction) != 1) {
        return result;
    }
    result.Valid = true;
    result.Length = instruction->size;
    std::istringstream words(instruction->mnemonic);
    std::string word;
    while (words >> word) {
        if (!result.Mnemonic.empty()) {
            result.Prefixes += result.Mnemonic + " ";
        }
        result.Mnemonic = word;
    }
    const cs_detail* detail = instruction->detail;
    for (int i = 0; i < detail->groups_count; ++i) {
        result.Groups.emplace_back(cs_group_name(Handle, detail->groups[i]));
    }
    auto name = [this](unsigned reg) {
        return reg == X86_REG_INVALID ? std::string() : std::string(cs_reg_name(Handle, reg));
    };
    for (int i = 0; i < detail->x86.op_count; ++i) {
        const cs_x86_op& source = detail->x86.operands[i];
        TDecodedOperand operand;
        switch (source.type) {
            case X86_OP_REG:
                operand.Register = name(source.reg);
                break;
            case X86_OP_IMM:
                operand.Kind = TDecodedOperand::TKind::Immediate;
                operand.Immediate = static_cast<uint64_t>(source.imm);
                operand.ImmediateBytes = source.size;
                break;
            default:
                operand.Kind = TDecodedOperand::TKind::Memory;
                operand.Segment = name(source.mem.segment);
                operand.Base = name(source.mem.base);
                operand.Index = name(source.mem.index);
                operand.Scale = source.mem.scale;
                operand.Displacement = source.mem.disp;
                break;
        }
        result.Operands.push_back(operand);
    }
    cs_free(instruction, 1);
    return result;
}

}  // namespace zivovaduv::disasm_oracle
