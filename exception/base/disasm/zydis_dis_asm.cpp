/*
 * Decodes x86-64 code with Zydis into text for the dump. DisassembleInstruction reads up to the
 * maximum instruction length through the memory reader, decodes in 64-bit mode, and joins the
 * lock/rep prefixes, the mnemonic and the visible operands. A per-instruction TZydisText renders
 * each operand from the shared instruction, its address and the callbacks. It counts immediates so
 * each maps to its raw encoding, and gathers literal comments that go after the operands. The mark
 * is cleared before each decode and set only for RET, which the dump uses to stop.
 */
#include "exception/base/disasm/zydis_dis_asm.h"

#include <Zydis/Mnemonic.h>
#include <Zydis/Register.h>
#include <Zydis/Utils.h>

#include "exception/base/disasm/disasm_text.h"

namespace zivovaduv {

namespace {

using disasm_text::Displacement;
using disasm_text::Dollar;

// Operand size in bits to its keyword; any other size gets none.
const char* PointerSize(uint16_t Bits) {
    switch (Bits) {
        case 8:
            return "byte ptr ";
        case 16:
            return "word ptr ";
        case 32:
            return "dword ptr ";
        case 48:
            return "fword ptr ";
        case 64:
            return "qword ptr ";
        case 80:
            return "tbyte ptr ";
        case 128:
            return "xmmword ptr ";
        case 256:
            return "ymmword ptr ";
        case 512:
            return "zmmword ptr ";
        default:
            return "";
    }
}

// Nothing when there is no callback or the name is empty; otherwise the name after one space.
std::string WithName(const TDisAsmNameEvent& Event, uint64_t Address) {
    if (!Event) {
        return "";
    }
    const std::string name = Event(Address);
    return name.empty() ? "" : " " + name;
}

// For these arithmetic and compare instructions, an immediate with its top bit set is shown as a
// negative number.
bool ShowsSignedImmediate(ZydisMnemonic Mnemonic) {
    return Mnemonic == ZYDIS_MNEMONIC_ADD || Mnemonic == ZYDIS_MNEMONIC_ADC ||
           Mnemonic == ZYDIS_MNEMONIC_SBB || Mnemonic == ZYDIS_MNEMONIC_SUB ||
           Mnemonic == ZYDIS_MNEMONIC_CMP;
}

// 64 bits or more returns the value unchanged, because shifting 1ull by 64 is undefined. Example:
// Mask(0x1FF, 8) is 0xFF.
uint64_t Mask(uint64_t Value, unsigned Bits) {
    return Bits >= 64 ? Value : Value & ((1ull << Bits) - 1);
}

// One decoded instruction turned into text.
class TZydisText {
  public:
    TZydisText(const ZydisDecodedInstruction& Instruction, uint64_t Address,
               const TDisAsmCallbacks& Callbacks)
        : Instruction(Instruction), Address(Address), Callbacks(Callbacks) {}

    std::string Operand(const ZydisDecodedOperand& Operand);
    // Literal comments collected while operands are rendered; the caller appends them after the
    // whole operand list.
    std::string Comment;

  private:
    std::string Memory(const ZydisDecodedOperand& Operand);
    std::string Immediate(const ZydisDecodedOperand& Operand);

    const ZydisDecodedInstruction& Instruction;
    uint64_t Address;
    const TDisAsmCallbacks& Callbacks;
    // Which raw immediate the next immediate operand uses; Zydis keeps two, so any further one
    // reuses the second.
    int ImmediatesSeen = 0;
};

std::string TZydisText::Operand(const ZydisDecodedOperand& Operand) {
    switch (Operand.type) {
        case ZYDIS_OPERAND_TYPE_REGISTER:
            return ZydisRegisterGetString(Operand.reg.value);
        case ZYDIS_OPERAND_TYPE_MEMORY:
            return Memory(Operand);
        case ZYDIS_OPERAND_TYPE_IMMEDIATE:
            return Immediate(Operand);
        default:
            return "";
    }
}

std::string TZydisText::Memory(const ZydisDecodedOperand& Operand) {
    const ZydisDecodedOperandMem& mem = Operand.mem;
    // Address-generation operands (lea) access no memory and get no size keyword.
    std::string text = mem.type == ZYDIS_MEMOP_TYPE_MEM ? PointerSize(Operand.size) : "";
    if ((Instruction.attributes & ZYDIS_ATTRIB_HAS_SEGMENT) != 0) {
        text += std::string(ZydisRegisterGetString(mem.segment)) + ":";
    }
    std::string name;
    std::string inner;
    if (mem.base == ZYDIS_REGISTER_RIP || mem.base == ZYDIS_REGISTER_EIP) {
        // The address the instruction reaches, rather than an offset from its own end.
        uint64_t target = 0;
        // Absolute target from the instruction's address, length and displacement. Example: at
        // 0x1000, length 7, disp 0x20 gives 0x1027.
        ZydisCalcAbsoluteAddress(&Instruction, &Operand, Address, &target);
        inner = Dollar(target, 4);
        name = WithName(Callbacks.OnAddressName, target);
        // Only an address computed by lea is offered as a possible string, with size 8, the
        // pointer width.
        if (mem.type == ZYDIS_MEMOP_TYPE_AGEN && Callbacks.OnStringLiteral) {
            Comment += Callbacks.OnStringLiteral(target, 8);
        }
    } else if (mem.base == ZYDIS_REGISTER_NONE && mem.index == ZYDIS_REGISTER_NONE) {
        // A bare displacement is an absolute address and may be named.
        inner = Dollar(static_cast<uint64_t>(mem.disp.value), 4);
        name = WithName(Callbacks.OnAddressName, static_cast<uint64_t>(mem.disp.value));
    } else {
        if (mem.base != ZYDIS_REGISTER_NONE) {
            inner = ZydisRegisterGetString(mem.base);
        }
        if (mem.index != ZYDIS_REGISTER_NONE) {
            inner += std::string(inner.empty() ? "" : "+") + ZydisRegisterGetString(mem.index);
            if (mem.scale > 1) {
                inner += "*" + std::to_string(mem.scale);
            }
        }
        if (mem.disp.has_displacement) {
            // Two digits for an 8-bit displacement, four otherwise.
            inner += Displacement(mem.disp.value, Instruction.raw.disp.size == 8 ? 2 : 4);
        }
    }
    return text + "[" + inner + "]" + name;
}

std::string TZydisText::Immediate(const ZydisDecodedOperand& Operand) {
    // The raw entry is picked before counting, so the first immediate uses imm[0] and the second
    // imm[1].
    const auto& raw = Instruction.raw.imm[ImmediatesSeen < 2 ? ImmediatesSeen : 1];
    ++ImmediatesSeen;
    if (Operand.imm.is_relative) {
        uint64_t target = 0;
        ZydisCalcAbsoluteAddress(&Instruction, &Operand, Address, &target);
        // Calls and jumps are named through different callbacks.
        const bool call = Instruction.meta.category == ZYDIS_CATEGORY_CALL;
        return Dollar(target, 16) +
               WithName(call ? Callbacks.OnCallName : Callbacks.OnJumpName, target);
    }
    // The encoded bits, sign-extended when the instruction extends them.
    const unsigned bits = raw.size == 0 ? Operand.size : raw.size;
    uint64_t value = Mask(raw.size == 0 ? Operand.imm.value.u : raw.value.u, bits);
    // Top bit of the encoded width. Example: 8 bits, 0xF8 is negative and shown signed as 0xF8 -
    // 0x100 = -8.
    const bool negative = bits < 64 && (value >> (bits - 1)) != 0;
    const int digits = bits == 8 ? 2 : 4;
    if (ShowsSignedImmediate(Instruction.mnemonic)) {
        return disasm_text::SignedDollar(
            negative ? static_cast<int64_t>(value - (1ull << bits)) : static_cast<int64_t>(value),
            digits);
    }
    if (raw.is_signed && negative) {
        // Sign-extends to the operand width. Example: 0xF8 at width 32 becomes 0xFFFFFFF8.
        value = Mask(value | ~Mask(~0ull, bits), Instruction.operand_width);
    }
    std::string text = Dollar(value, digits);
    // Only immediates of 32 bits or more can hold addresses or string pointers, so narrower ones
    // get no name or literal.
    if (bits >= 32) {
        text += WithName(Callbacks.OnAddressName, value);
        if (Callbacks.OnStringLiteral) {
            Comment += Callbacks.OnStringLiteral(value, static_cast<int>(bits / 8));
        }
    }
    return text;
}

}  // namespace

TZydisDisAsm::TZydisDisAsm(const TMemoryReader& Memory) : TInstructionDecoder(Memory) {
    ZydisDecoderInit(&Decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
}

uint32_t TZydisDisAsm::DisassembleInstruction(uint64_t Address, std::string& Text) {
    // Reset first, so a failed decode never leaves the previous instruction's mark.
    Mark = false;
    Text.clear();
    uint8_t code[ZYDIS_MAX_INSTRUCTION_LENGTH];
    // Fewer than 15 bytes when the code runs into an unreadable page.
    const size_t size = Memory.Read(Address, code, sizeof code);
    if (size == 0) {
        return 0;
    }
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    const ZyanStatus status = ZydisDecoderDecodeFull(&Decoder, code, size, &instruction, operands);
    if (!ZYAN_SUCCESS(status)) {
        // The instruction runs into unreadable bytes, so it is reported as unreadable (0) instead
        // of as data.
        if (status == ZYDIS_STATUS_NO_MORE_DATA && size < sizeof code) {
            return 0;
        }
        // Any other failure shows the first byte as data, and its size of 1 lets callers move on
        // byte by byte.
        Text = disasm_text::Instruction("", "db", Dollar(code[0], 2));
        return 1;
    }
    TZydisText text(instruction, Address, Callbacks);
    std::string operandText;
    for (int i = 0; i < instruction.operand_count_visible; ++i) {
        operandText += (i == 0 ? "" : ", ") + text.Operand(operands[i]);
    }
    std::string prefixes;
    if ((instruction.attributes & ZYDIS_ATTRIB_HAS_LOCK) != 0) {
        prefixes += "lock ";
    }
    if ((instruction.attributes & (ZYDIS_ATTRIB_HAS_REP | ZYDIS_ATTRIB_HAS_REPE)) != 0) {
        // REP and REPE share the text "rep".
        prefixes += "rep ";
    } else if ((instruction.attributes & ZYDIS_ATTRIB_HAS_REPNE) != 0) {
        prefixes += "repne ";
    }
    Text = disasm_text::Instruction(prefixes, ZydisMnemonicGetString(instruction.mnemonic),
                                    operandText) +
           text.Comment;
    Mark = instruction.mnemonic == ZYDIS_MNEMONIC_RET;
    return instruction.length;
}

}  // namespace zivovaduv
