// Capstone's decoding of 32-bit code, in the shape of our parsed text.
#include <capstone/capstone.h>

#include <algorithm>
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

namespace {

// The processor takes the prefixes in any order, but capstone misses an operand-size prefix
// that another prefix follows (66 F2 05 reads as a 32-bit add), and an F3 that selects an SSE
// instruction when a segment prefix follows it; so capstone gets F2 and F3 after the others
// and 66 last.
std::vector<uint8_t> CanonicalPrefixOrder(std::span<const uint8_t> Code) {
    static const std::string kPrefixBytes = "\x26\x2E\x36\x3E\x64\x65\x66\x67\xF0\xF2\xF3";
    std::vector<uint8_t> code(Code.begin(), Code.end());
    size_t end = 0;
    while (end < code.size() &&
           kPrefixBytes.find(static_cast<char>(code[end])) != std::string::npos) {
        ++end;
    }
    auto rank = [](uint8_t byte) {
        return byte == 0x66 ? 2 : byte == 0xF2 || byte == 0xF3 ? 1 : 0;
    };
    std::stable_sort(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](uint8_t a, uint8_t b) { return rank(a) < rank(b); });
    return code;
}

}  // namespace

TDecodedInstruction TCapstone::Decode(std::span<const uint8_t> Code, uint64_t Address) const {
    TDecodedInstruction result;
    cs_insn* instruction = nullptr;
    const std::vector<uint8_t> code = CanonicalPrefixOrder(Code);
    if (cs_disasm(Handle, code.data(), code.size(), Address, 1, &instruction) != 1) {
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
                operand.MemorySize = source.size;
                break;
        }
        result.Operands.push_back(operand);
    }
    cs_free(instruction, 1);
    return result;
}

}  // namespace zivovaduv::disasm_oracle
