// Random bytes decoded by the 32-bit disassembler and by capstone must agree instruction by
// instruction, and the assembler dump over them must not fail.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exception/base/disasm/dis_asm.h"
#include "exception/base/disasm/dump_assembler.h"
#include "tests/support/block_memory.h"
#include "tests/unit/zd_disasm/oracle/decoded_instruction.h"

namespace {

using namespace zivovaduv;

constexpr uint64_t kBase = 0x00401000;
// Enough instructions for prefixes and operands in every order, few enough to stay fast.
constexpr size_t kSweptBytes = 48;

class TNoPositions : public TSourcePositions {
  public:
    bool GetSourceInfo(uint64_t, TSourcePosition&) const override { return false; }
    std::string ObjectClassName(uint64_t) const override { return ""; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const disasm_oracle::TCapstone capstone;
    TBlockMemory memory(kBase, {Data, Size});
    TDisAsm disasm(memory);
    size_t offset = 0;
    while (offset < std::min(Size, kSweptBytes)) {
        std::string text;
        const uint32_t size = disasm.DisassembleInstruction(kBase + offset, text);
        if (size == 0) {
            break;
        }
        const std::vector<uint8_t> code(Data + offset, Data + std::min(Size, offset + 15));
        std::string difference;
        try {
            difference = disasm_oracle::Compare(disasm_oracle::ParseOurText(text, size),
                                                capstone.Decode(code, kBase + offset), code);
        } catch (const std::exception& error) {
            difference = error.what();
        }
        if (!difference.empty()) {
            std::fprintf(stderr, "%s: \"%s\": %s\n", disasm_oracle::HexBytes(code).c_str(),
                         text.c_str(), difference.c_str());
            std::abort();
        }
        offset += size;
    }
    if (Size > 0) {
        DumpAssembler(disasm, TNoPositions(), kBase + Data[0] % Size);
    }
    return 0;
}
