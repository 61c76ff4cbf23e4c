// One decoded instruction in a form both our text and capstone's answer can be put into, so
// the two can be compared operand by operand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zivovaduv::disasm_oracle {

struct TDecodedOperand {
    enum class TKind { Register, Immediate, Memory };
    TKind Kind = TKind::Register;
    std::string Register;
    uint64_t Immediate = 0;
    int ImmediateBytes = 0;  // width of the value; 0 when unknown
    std::string Segment;
    std::string Base;
    std::string Index;
    int Scale = 1;
    int64_t Displacement = 0;
    int MemorySize = 0;  // bytes the memory operand covers; 0 when the text does not say
};

struct TDecodedInstruction {
    bool Valid = false;
    size_t Length = 0;
    std::string Prefixes;  // "lock ", "rep " ...
    std::string Mnemonic;
    std::vector<TDecodedOperand> Operands;
    std::vector<std::string> Groups;  // capstone's instruction groups
};

// Reads the text of our disassembler ("db" means no instruction). Throws std::runtime_error
// on text that breaks the conventions.
TDecodedInstruction ParseOurText(const std::string& Text, size_t Length);

// Decodes with capstone in 32-bit mode, the prefixes put in an order capstone reads right.
class TCapstone {
  public:
    TCapstone();
    ~TCapstone();
    TCapstone(const TCapstone&) = delete;
    TCapstone& operator=(const TCapstone&) = delete;
    TDecodedInstruction Decode(std::span<const uint8_t> Code, uint64_t Address) const;

  private:
    size_t Handle = 0;
};

// Empty when the two agree on Code, else what differs. Differences listed in the naming
// table pass.
std::string Compare(const TDecodedInstruction& Ours, const TDecodedInstruction& Capstone,
                    std::span<const uint8_t> Code);

// True when capstone decodes an instruction of a later extension than MMX and x87.
bool OutsideOurSet(const TDecodedInstruction& Capstone);

struct TNamingDifference {
    const char* Ours;
    const char* Capstone;
    const char* Why;
    const char* Example;  // bytes, e.g. "66 9C"
};
// The cases in which our text and capstone's differ only in naming.
std::span<const TNamingDifference> NamingDifferences();

// Formats bytes as "8B 04 24" for failure messages.
std::string HexBytes(std::span<const uint8_t> Bytes);

}  // namespace zivovaduv::disasm_oracle
