// The x86-64 decoder for the code of this process, and reading this process's memory.
#include "exception/base/disasm/zydis_dis_asm.h"

#include <Zydis/Decoder.h>
#include <Zydis/Mnemonic.h>
#include <Zydis/Register.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "exception/base/disasm/dump_assembler.h"
#include "tests/support/block_memory.h"

// A routine of this program to dump; kept out of line so that its code exists on its own.
extern "C" __attribute__((noinline)) int ZdDisasmSampleRoutine(const int* Values, int Count) {
    int sum = 0;
    for (int i = 0; i < Count; ++i) {
        sum += Values[i] * Values[i] - (Values[i] >> 2);
    }
    return sum;
}

namespace zivovaduv {
namespace {

// Each case's bytes are placed at this address, so RIP-relative targets in the expected texts
// derive from it. The lea at kBase is 7 bytes long with displacement 0x10, giving kBase+7+0x10 =
// $7F0000401017. The call's rel32 of -5 after 5 bytes gives kBase itself.
constexpr uint64_t kBase = 0x00007F0000401000;

// The expected texts fix the conventions: operands at column 8, uppercase "$" hex, "-$08" for a
// negative add, and the full 64-bit "$FFFFFFFFFFFFFFF0" for the and. A byte the decoder does not
// accept is written as "db".
TEST(ZydisDisAsm, WritesTheLibrarysConventions) {
    struct TCase {
        std::vector<uint8_t> Code;
        const char* Text;
    };
    const TCase cases[] = {
        {{0x48, 0x89, 0xE5}, "mov     rbp, rsp"},
        {{0x48, 0x83, 0xEC, 0x10}, "sub     rsp, $10"},
        {{0x48, 0x83, 0xC4, 0xF8}, "add     rsp, -$08"},
        {{0x48, 0x83, 0xE4, 0xF0}, "and     rsp, $FFFFFFFFFFFFFFF0"},
        {{0xB8, 0x10, 0x00, 0x00, 0x00}, "mov     eax, $0010"},
        {{0x48, 0x8B, 0x44, 0x8E, 0xF8}, "mov     rax, qword ptr [rsi+rcx*4-$08]"},
        {{0x64, 0x48, 0x8B, 0x04, 0x25, 0x28, 0x00, 0x00, 0x00},
         "mov     rax, qword ptr fs:[$0028]"},
        {{0x48, 0x8D, 0x3D, 0x10, 0x00, 0x00, 0x00}, "lea     rdi, [$7F0000401017]"},
        {{0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, "call    $00007F0000401000"},
        {{0xF0, 0x48, 0x0F, 0xB1, 0x0A}, "lock cmpxchg qword ptr [rdx], rcx"},
        {{0xF3, 0x48, 0xAB}, "rep stosq"},
        {{0x06}, "db      $06"},
    };
    for (const TCase& item : cases) {
        TBlockMemory memory(kBase, item.Code);
        TZydisDisAsm disasm(memory);
        std::string text;
        // The return value is the number of bytes consumed, and it must equal the whole case.
        EXPECT_EQ(disasm.DisassembleInstruction(kBase, text), item.Code.size()) << item.Text;
        EXPECT_EQ(text, item.Text);
    }
}

// 0xC3 is a one-byte ret and sets Marked. The following 0x48 0x8B is an unfinished instruction
// whose remaining bytes lie past the block, so the call returns 0 and clears Marked.
TEST(ZydisDisAsm, MarksReturnsAndStopsAtUnreadableBytes) {
    const std::vector<uint8_t> code = {0xC3, 0x48, 0x8B};
    TBlockMemory memory(kBase, code);
    TZydisDisAsm disasm(memory);
    std::string text;
    EXPECT_EQ(disasm.DisassembleInstruction(kBase, text), 1u);
    EXPECT_TRUE(disasm.Marked());
    EXPECT_EQ(disasm.DisassembleInstruction(kBase + 1, text), 0u);
    EXPECT_FALSE(disasm.Marked());
}

// Gives no source positions and empty class names, so each dump line holds only an address and an
// instruction.
class TNoPositions : public TSourcePositions {
  public:
    bool GetSourceInfo(uint64_t, TSourcePosition&) const override { return false; }
    std::string ObjectClassName(uint64_t) const override { return ""; }
};

// Dumps a real routine from live memory and checks each line against Zydis decoding the same
// bytes. It checks that addresses follow one another by decoded length, that the start line
// carries "<-- EXCEPTION", that mnemonics match, and that each visible register operand's name
// appears in the text.
TEST(ZydisDisAsm, DumpOfARoutineOfThisProgramAgreesWithZydis) {
    const auto start = reinterpret_cast<uint64_t>(&ZdDisasmSampleRoutine);
    TProcessMemory memory;
    TZydisDisAsm disasm(memory);
    const std::string dump = DumpAssembler(disasm, TNoPositions(), start);
    ASSERT_FALSE(dump.empty());

    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    std::istringstream lines(dump);
    std::string line;
    uint64_t expected = 0;
    bool sawStart = false;
    int instructions = 0;
    while (std::getline(lines, line)) {
        // Tolerates CRLF line ends in the dump.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Each line holds a 16-digit hex address, then the instruction from column 18, and
        // optionally a ';' comment that is cut off at 270.
        ASSERT_GT(line.size(), 18u) << line;
        const uint64_t address = std::stoull(line.substr(0, 16), nullptr, 16);
        if (instructions > 0) {
            EXPECT_EQ(address, expected) << "the dump left the instruction stream at " << line;
        }
        sawStart |= address == start && line.find("<-- EXCEPTION") != std::string::npos;
        ZydisDecodedInstruction instruction;
        ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
        // Decodes straight from this process's code at the dumped address.
        ASSERT_TRUE(ZYAN_SUCCESS(
            ZydisDecoderDecodeFull(&decoder, reinterpret_cast<const void*>(address),
                                   ZYDIS_MAX_INSTRUCTION_LENGTH, &instruction, operands)));
        std::string text = line.substr(
            18, line.find(';') == std::string::npos ? std::string::npos : line.find(';') - 18);
        std::istringstream words(text);
        std::string mnemonic;
        words >> mnemonic;
        // Zydis reports the mnemonic without its prefixes, so the prefix words are skipped.
        while (mnemonic == "lock" || mnemonic == "rep" || mnemonic == "repne") {
            words >> mnemonic;
        }
        EXPECT_EQ(mnemonic, ZydisMnemonicGetString(instruction.mnemonic)) << line;
        for (int i = 0; i < instruction.operand_count_visible; ++i) {
            if (operands[i].type == ZYDIS_OPERAND_TYPE_REGISTER) {
                // Only register operands are checked, and only as substrings of the text.
                EXPECT_NE(text.find(ZydisRegisterGetString(operands[i].reg.value)),
                          std::string::npos)
                    << line;
            }
        }
        // The next line must start right after this instruction.
        expected = address + instruction.length;
        ++instructions;
    }
    EXPECT_TRUE(sawStart) << dump;
    EXPECT_GT(instructions, 3);
}

// Maps two pages, fills the first with 0x5A and makes the second inaccessible. A 32-byte read
// starting 8 bytes before the boundary must stop with 8 bytes, and reads at the inaccessible page
// or at address 0 return 0.
TEST(ProcessMemory, ReadsUpToTheFirstUnreadablePage) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    std::memset(pages, 0x5A, page);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    TProcessMemory memory;
    uint8_t buffer[32] = {};
    const auto address = reinterpret_cast<uint64_t>(pages);
    EXPECT_EQ(memory.Read(address + page - 8, buffer, sizeof buffer), 8u);
    EXPECT_EQ(buffer[7], 0x5A);
    EXPECT_EQ(memory.Read(address + page, buffer, sizeof buffer), 0u);
    EXPECT_EQ(memory.Read(0, buffer, sizeof buffer), 0u);
    munmap(pages, 2 * page);
}

}  // namespace
}  // namespace zivovaduv
