// What the assembler dump needs from a disassembler: one instruction at an address as text in
// the library's conventions, and the names the text may carry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exception/base/disasm/memory_reader.h"

namespace zivovaduv {

// Gives a symbolic name for an address; empty when none is known.
using TDisAsmNameEvent = std::function<std::string(uint64_t Address)>;
// Gives a comment for an operand value of Size bytes (e.g. the text it points at), starting
// with its own "  ; "; empty for none.
using TDisAsmCommentEvent = std::function<std::string(uint64_t Value, int Size)>;

struct TDisAsmCallbacks {
    TDisAsmNameEvent OnCallName;     // target of a relative call
    TDisAsmNameEvent OnJumpName;     // target of a relative jump
    TDisAsmNameEvent OnAddressName;  // 32-bit immediate, absolute displacement, memory offset
    TDisAsmNameEvent OnFarName;      // offset of a far pointer operand
    TDisAsmCommentEvent OnStringLiteral;
};

class TInstructionDecoder {
  public:
    explicit TInstructionDecoder(const TMemoryReader& Memory) : Memory(Memory) {}
    virtual ~TInstructionDecoder() = default;

    // Size in bytes of the instruction at Address and its text; 0 (and empty text) when its
    // bytes cannot be read. Bytes that form no known instruction give "db      $XX", size 1.
    virtual uint32_t DisassembleInstruction(uint64_t Address, std::string& Text) = 0;
    // Hexadecimal digits of an address of this code.
    virtual int AddressDigits() const = 0;
    // Whether the last instruction decoded carries the mark (its template had "@m"): the
    // return instructions.
    bool Marked() const { return Mark; }

    const TMemoryReader& Reader() const { return Memory; }

    TDisAsmCallbacks Callbacks;

  protected:
    const TMemoryReader& Memory;
    bool Mark = false;
};

}  // namespace zivovaduv
