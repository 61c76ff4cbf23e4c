// Checks the 32-bit decoder against capstone over every opcode, ModRM and SIB byte with the
// prefixes that change decoding, and over a block of code from the assembler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "exception/base/disasm/dis_asm.h"
#include "tests/support/block_memory.h"
#include "tests/unit/zd_disasm/oracle/decoded_instruction.h"

namespace zivovaduv {
namespace {

using disasm_oracle::Compare;
using disasm_oracle::HexBytes;
using disasm_oracle::ParseOurText;
using disasm_oracle::TCapstone;

// Both decoders see the same address, so relative targets can be compared.
constexpr uint64_t kBase = 0x00401000;

// Decodes Code at kBase with both engines; empty when they agree.
std::string Difference(const TCapstone& Capstone, const std::vector<uint8_t>& Code) {
    TBlockMemory memory(kBase, Code);
    TDisAsm disasm(memory);
    std::string text;
    const uint32_t size = disasm.DisassembleInstruction(kBase, text);
    const auto theirs = Capstone.Decode(Code, kBase);
    std::string difference;
    // Parsing our text or comparing may throw; the exception message then stands as the
    // difference.
    try {
        difference = Compare(ParseOurText(text, size), theirs, Code);
    } catch (const std::exception& error) {
        difference = error.what();
    }
    if (difference.empty()) {
        return "";
    }
    // The report shows the bytes and both texts, so a failure can be read without running again.
    return HexBytes(Code) + ": \"" + text + "\" vs capstone's \"" + theirs.Prefixes +
           theirs.Mnemonic + "\": " + difference;
}

// Bytes after the ModRM byte: distinct displacement and immediate values.
const std::array<uint8_t, 12> kTail = {0x11, 0x22, 0x83, 0x44, 0x55, 0x66,
                                       0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};

// This tries every combination of prefix, opcode, ModRM value in the inclusive range and SIB
// entry. A SIB entry of -1 adds no SIB byte.
void ExpectAgreement(const std::vector<std::vector<uint8_t>>& Prefixes,
                     const std::vector<std::vector<uint8_t>>& Opcodes, int ModRMFrom, int ModRMTo,
                     const std::vector<int>& SibBytes) {
    TCapstone capstone;
    int failures = 0;
    for (const auto& prefix : Prefixes) {
        for (const auto& opcode : Opcodes) {
            for (int modrm = ModRMFrom; modrm <= ModRMTo; ++modrm) {
                for (int sib : SibBytes) {
                    std::vector<uint8_t> code = prefix;
                    code.insert(code.end(), opcode.begin(), opcode.end());
                    code.push_back(static_cast<uint8_t>(modrm));
                    if (sib >= 0) {
                        code.push_back(static_cast<uint8_t>(sib));
                    }
                    // The twelve tail bytes give room for a four-byte displacement and a four-byte
                    // immediate, so neither decoder reads past the buffer.
                    code.insert(code.end(), kTail.begin(), kTail.end());
                    const std::string difference = Difference(capstone, code);
                    // Every disagreement is counted, but only the first 40 are reported, to keep
                    // the output readable.
                    if (!difference.empty() && ++failures <= 40) {
                        ADD_FAILURE() << difference;
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "instructions that differ from capstone";
}

// The two-byte table is 0x0F followed by each of the 256 second bytes.
std::vector<std::vector<uint8_t>> AllOpcodes(bool TwoByte) {
    std::vector<std::vector<uint8_t>> opcodes;
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (TwoByte) {
            opcodes.push_back({0x0F, static_cast<uint8_t>(opcode)});
        } else {
            opcodes.push_back({static_cast<uint8_t>(opcode)});
        }
    }
    return opcodes;
}

// These are operand and address size, lock, repeat and segment overrides, and two pairs of them.
const std::vector<std::vector<uint8_t>> kPrefixes = {
    {}, {0x66}, {0x67}, {0xF0}, {0xF2}, {0xF3}, {0x2E}, {0x64}, {0x66, 0x67}, {0x26, 0xF3}};

// Both decodings word for word, before any rule of the naming table.
bool Identical(const disasm_oracle::TDecodedInstruction& Ours,
               const disasm_oracle::TDecodedInstruction& Theirs) {
    auto same = [](const disasm_oracle::TDecodedOperand& A,
                   const disasm_oracle::TDecodedOperand& B) {
        return A.Kind == B.Kind && A.Register == B.Register && A.Immediate == B.Immediate &&
               A.Base == B.Base && A.Index == B.Index && A.Displacement == B.Displacement &&
               A.MemorySize == B.MemorySize;
    };
    // Operand lists of different lengths are unequal because the four-iterator std::equal compares
    // lengths too.
    return Ours.Valid == Theirs.Valid && Ours.Prefixes == Theirs.Prefixes &&
           Ours.Mnemonic == Theirs.Mnemonic &&
           std::equal(Ours.Operands.begin(), Ours.Operands.end(), Theirs.Operands.begin(),
                      Theirs.Operands.end(), same);
}

// Every row of the table stands for a real difference that the comparison lets pass.
TEST(DisAsmAgainstCapstone, NamingTableRowsAreRealDifferencesThatPass) {
    TCapstone capstone;
    for (const auto& row : disasm_oracle::NamingDifferences()) {
        std::vector<uint8_t> code;
        // Hex pairs are read two characters at a time, skipping a following space: "0F AF" gives
        // 0x0F, 0xAF.
        for (const char* at = row.Example; *at != '\0'; at += at[2] == ' ' ? 3 : 2) {
            code.push_back(static_cast<uint8_t>(std::stoi(std::string(at, 2), nullptr, 16)));
        }
        code.insert(code.end(), kTail.begin(), kTail.end());
        EXPECT_EQ(Difference(capstone, code), "") << row.Ours;
        TBlockMemory memory(kBase, code);
        TDisAsm disasm(memory);
        std::string text;
        const uint32_t size = disasm.DisassembleInstruction(kBase, text);
        // A row whose bytes decode identically would cover no real difference, so each must still
        // differ word for word.
        EXPECT_FALSE(Identical(ParseOurText(text, size), capstone.Decode(code, kBase))) << row.Ours;
    }
}

TEST(DisAsmAgainstCapstone, EveryOneByteOpcodeWithEveryModRM) {
    ExpectAgreement(kPrefixes, AllOpcodes(false), 0, 255, {-1});
}

TEST(DisAsmAgainstCapstone, EveryTwoByteOpcodeWithEveryModRM) {
    ExpectAgreement(kPrefixes, AllOpcodes(true), 0, 255, {-1});
}

TEST(DisAsmAgainstCapstone, EverySibByteWithEachDisplacementForm) {
    std::vector<int> sibs;
    for (int sib = 0; sib < 256; ++sib) {
        sibs.push_back(sib);
    }
    // mov, imul and an x87 load: general registers, a two-byte opcode and the x87 table.
    const std::vector<std::vector<uint8_t>> opcodes = {{0x8B}, {0x0F, 0xAF}, {0xDD}};
    // All three ModRM values select a SIB byte: 0x04 with no displacement, 0x4C with one byte and
    // 0x94 with four. Each has a different reg field.
    for (int modrm : {0x04, 0x4C, 0x94}) {
        // 0x65 is the GS override, so each SIB form is also decoded with a segment prefix.
        ExpectAgreement({{}, {0x65}}, opcodes, modrm, modrm, sibs);
    }
}

// Assembles the fixture with "as --32" and returns the bytes of its text section.
std::vector<uint8_t> AssembledFixture() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zd_disasm_sweep_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string source =
        std::string(VELKORAN_SOURCE_DIR) + "/tests/unit/zd_disasm/fixtures/sweep.s";
    const std::string object = (folder / "sweep.o").string();
    const std::string binary = (folder / "sweep.bin").string();
    const std::string command = "as --32 -o '" + object + "' '" + source +
                                "' && objcopy -O binary -j .text '" + object + "' '" + binary + "'";
    std::vector<uint8_t> code;
    // If as or objcopy fails, code stays empty and the size check in the sweep reports it.
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(binary, std::ios::binary);
        code.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(folder);
    return code;
}

TEST(DisAsmAgainstCapstone, LinearSweepOverAssembledCodeStaysInStep) {
    const std::vector<uint8_t> code = AssembledFixture();
    ASSERT_GT(code.size(), 200u) << "the assembler did not run";
    TBlockMemory memory(kBase, code);
    TDisAsm disasm(memory);
    TCapstone capstone;
    size_t offset = 0;
    int instructions = 0;
    while (offset < code.size()) {
        const std::vector<uint8_t> rest(code.begin() + offset, code.end());
        // Capstone gets only the bytes from this offset, decoded at the matching address.
        const auto theirs = capstone.Decode(rest, kBase + offset);
        std::string text;
        const uint32_t size = disasm.DisassembleInstruction(kBase + offset, text);
        ASSERT_TRUE(theirs.Valid) << "capstone stops at offset " << offset;
        // The lengths must agree, or the rest of the sweep would decode from different starts.
        ASSERT_EQ(size, theirs.Length) << "at offset " << offset << ": " << text;
        const std::vector<uint8_t> bytes(code.begin() + offset, code.begin() + offset + size);
        EXPECT_EQ(Compare(ParseOurText(text, size), theirs, bytes), "")
            << HexBytes(bytes) << ": " << text;
        offset += size;
        ++instructions;
    }
    // This guards against a sweep that ends early on a few long instructions.
    EXPECT_GT(instructions, 100);
}

}  // namespace
}  // namespace zivovaduv
