// The text conventions of the 32-bit decoder and its callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exception/base/disasm/dis_asm.h"
#include "tests/support/block_memory.h"

namespace zivovaduv {
namespace {

constexpr uint64_t kBase = 0x00401000;

std::vector<uint8_t> Bytes(const std::string& Hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < Hex.size(); i += 2) {
        if (Hex[i] == ' ') {
            --i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(Hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

struct TCase {
    const char* Code;
    const char* Text;
};

TEST(DisAsm, WritesTheLibrarysConventions) {
    const TCase cases[] = {
        // mnemonic padded to eight, operands separated by ", "
        {"55", "push    ebp"},
        {"8B EC", "mov     ebp, esp"},
        // byte immediates take two digits; add, adc, sbb, sub and cmp show them signed
        {"83 EC 10", "sub     esp, $10"},
        {"83 C4 FC", "add     esp, -$04"},
        {"80 38 FF", "cmp     byte ptr [eax], -$01"},
        // a byte sign-extended to 32 bits for a logical operation or a push
        {"83 E4 F0", "and     esp, $FFFFFFF0"},
        {"6A FF", "push    $FFFFFFFF"},
        // 32-bit immediates and displacements: at least four upper-case digits
        {"B8 10 00 00 00", "mov     eax, $0010"},
        {"68 00 50 40 00", "push    $405000"},
        {"C7 45 F8 78 56 34 12", "mov     dword ptr [ebp-$08], $12345678"},
        {"8B 84 24 00 01 00 00", "mov     eax, dword ptr [esp+$0100]"},
        {"8D 04 85 00 20 40 00", "lea     eax, [eax*4+$402000]"},
        {"8B 44 8E FC", "mov     eax, dword ptr [esi+ecx*4-$04]"},
        {"A1 00 10 40 00", "mov     eax, dword ptr [$401000]"},
        // segment override, 16-bit operands and 16-bit addressing
        {"64 A1 30 00 00 00", "mov     eax, dword ptr fs:[$0030]"},
        {"2E FF 24 85 00 20 40 00", "jmp     dword ptr cs:[eax*4+$402000]"},
        {"66 8B 46 FE", "mov     ax, word ptr [esi-$02]"},
        {"67 8B 42 04", "mov     eax, dword ptr [bp+si+$04]"},
        {"67 8B 0E 34 12", "mov     ecx, dword ptr [$1234]"},
        {"66 50", "push    ax"},
        // relative targets are addresses of eight digits
        {"E8 FB FF FF FF", "call    $00401000"},
        {"0F 84 FA FF FF FF", "je      $00401000"},
        {"66 E9 FC FF", "jmp     $00001000"},
        {"9A 78 56 34 12 10 00", "call    $0010:$12345678"},
        // size letters chosen by the operand size
        {"A5", "movsd"},
        {"66 A5", "movsw"},
        {"98", "cwde"},
        {"66 98", "cbw"},
        {"99", "cdq"},
        {"66 99", "cwd"},
        {"E3 FE", "jecxz   $00401000"},
        {"67 E3 FD", "jcxz    $00401000"},
        // prefixes written before the mnemonic
        {"F3 AB", "rep stosd"},
        {"F0 0F B1 0A", "lock cmpxchg dword ptr [edx], ecx"},
        // groups and their operand suffixes
        {"C1 E0 04", "shl     eax, $04"},
        {"D1 F8", "sar     eax, 1"},
        {"F7 D8", "neg     eax"},
        {"F6 C1 01", "test    cl, $01"},
        {"FF 50 08", "call    dword ptr [eax+$08]"},
        {"FF 2D 00 20 40 00", "jmp     fword ptr [$402000]"},
        {"0F BA E0 05", "bt      eax, $05"},
        // x87 memory and register forms
        {"DD 45 F8", "fld     qword ptr [ebp-$08]"},
        {"DB 28", "fld     tbyte ptr [eax]"},
        {"DE 0C 24", "fimul   word ptr [esp]"},
        {"D8 C2", "fadd    st(0), st(2)"},
        {"DC E9", "fsub    st(1), st(0)"},
        {"DF E0", "fnstsw  ax"},
        {"D9 E8", "fld1"},
        // MMX
        {"0F FC C1", "paddb   mm0, mm1"},
        {"0F 6E 00", "movd    mm0, dword ptr [eax]"},
        {"0F 73 D2 04", "psrlq   mm2, $04"},
        // system registers
        {"0F 20 C0", "mov     eax, cr0"},
        {"8C D8", "mov     eax, ds"},
    };
    for (const TCase& item : cases) {
        const std::vector<uint8_t> code = Bytes(item.Code);
        TBlockMemory memory(kBase, code);
        TDisAsm disasm(memory);
        std::string text;
        EXPECT_EQ(disasm.DisassembleInstruction(kBase, text), code.size()) << item.Code;
        EXPECT_EQ(text, item.Text) << item.Code;
    }
}

TEST(DisAsm, EncodingsWithoutAnInstructionGiveOneDataByte) {
    // No template, a group hole, a register where memory is required, an MMX opcode with an
    // operand-size prefix (an SSE2 instruction) and lock before a register destination.
    for (const char* code : {"0F 04", "FE D0", "8D C0", "66 0F FC C1", "F0 01 C0", "8C F0"}) {
        const std::vector<uint8_t> bytes = Bytes(code);
        TBlockMemory memory(kBase, bytes);
        TDisAsm disasm(memory);
        std::string text;
        EXPECT_EQ(disasm.DisassembleInstruction(kBase, text), 1u) << code;
        EXPECT_EQ(text, "db      $" + std::string(code).substr(0, 2)) << code;
    }
}

TEST(DisAsm, InstructionCutByUnreadableMemoryHasNoSize) {
    for (const char* code : {"", "8B", "8B 84 24 00", "E8 00 00", "66 67 F3"}) {
        const std::vector<uint8_t> bytes = Bytes(code);
        TBlockMemory memory(kBase, bytes);
        TDisAsm disasm(memory);
        std::string text = "old";
        EXPECT_EQ(disasm.DisassembleInstruction(kBase, text), 0u) << code;
        EXPECT_EQ(text, "") << code;
    }
}

TEST(DisAsm, MarksTheReturnsOnly) {
    for (const char* code : {"C3", "C2 08 00", "CB", "CA 04 00", "F3 C3"}) {
        const std::vector<uint8_t> bytes = Bytes(code);
        TBlockMemory memory(kBase, bytes);
        TDisAsm disasm(memory);
        std::string text;
        disasm.DisassembleInstruction(kBase, text);
        EXPECT_TRUE(disasm.Marked()) << code;
    }
    // C6 to C9 lie between the returns: moves, enter and leave are no returns.
    for (const char* code : {"C6 00 01", "C7 00 01 00 00 00", "C8 10 00 00", "C9", "CC"}) {
        const std::vector<uint8_t> bytes = Bytes(code);
        TBlockMemory memory(kBase, bytes);
        TDisAsm disasm(memory);
        std::string text;
        disasm.DisassembleInstruction(kBase, text);
        EXPECT_FALSE(disasm.Marked()) << code;
    }
}

TEST(DisAsm, CallbacksAppendNamesAndComments) {
    const std::vector<uint8_t> code = Bytes(
        "E8 0B 00 00 00"          // call $00401010
        "EB 09"                   // jmp  $00401010
        "68 00 50 40 00"          // push $405000
        "8B 04 85 00 60 40 00"    // mov  eax, [eax*4+$406000]
        "EA 00 70 40 00 08 00");  // jmp  $0008:$407000
    TBlockMemory memory(kBase, code);
    TDisAsm disasm(memory);
    disasm.Callbacks.OnCallName = [](uint64_t Address) { return "Call" + std::to_string(Address); };
    disasm.Callbacks.OnJumpName = [](uint64_t Address) { return "Jump" + std::to_string(Address); };
    disasm.Callbacks.OnAddressName = [](uint64_t Address) {
        return "Data" + std::to_string(Address);
    };
    disasm.Callbacks.OnFarName = [](uint64_t Address) { return "Far" + std::to_string(Address); };
    disasm.Callbacks.OnStringLiteral = [](uint64_t Value, int Size) {
        return Value == 0x405000 && Size == 4 ? std::string("  ; 'Hello'") : std::string();
    };
    const char* const expected[] = {
        "call    $00401010 Call4198416",
        "jmp     $00401010 Jump4198416",
        "push    $405000 Data4214784  ; 'Hello'",
        "mov     eax, dword ptr [eax*4+$406000] Data4218880",
        "jmp     $0008:$407000 Far4222976",
    };
    uint64_t address = kBase;
    for (const char* text : expected) {
        std::string got;
        const uint32_t size = disasm.DisassembleInstruction(address, got);
        ASSERT_GT(size, 0u);
        EXPECT_EQ(got, text);
        address += size;
    }
}

}  // namespace
}  // namespace zivovaduv
