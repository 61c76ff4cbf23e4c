/*
 * Disassembles one 32-bit x86 instruction at a time by expanding the text templates in the decoder
 * tables. DisassembleInstruction reads up to 15 bytes from Memory into a TDecoding, whose Run
 * starts from the first byte's template. Expand copies literal text to Out, sends '#' operand
 * codes to Operand and '@' codes to Steer. Steer may read prefix or escape bytes and replace the
 * rest of the template. ModRM and the memory operand text are decoded once and cached, so their
 * bytes are read once per instruction. Bytes running out gives length 0; any other failure yields
 * a one-byte "db".
 */
#include "exception/base/disasm/dis_asm.h"

#include <algorithm>
#include <string_view>

#include "exception/base/disasm/disasm_tables.h"
#include "exception/base/disasm/disasm_text.h"

namespace zivovaduv {

namespace {

using disasm_text::Displacement;
using disasm_text::Dollar;
using disasm_text::SignedDollar;

// NextByte stops at this count, which is the architectural limit on x86 instruction length.
constexpr size_t kMaxLength = 15;
// Each x87 escape has 8 memory forms plus 64 register forms in kFpuTemplates.
constexpr int kFpuEscapeSize = 72;

// Register and segment names are listed in encoding order, so a 3-bit ModRM or SIB field indexes
// them directly.
const char* const kRegisters32[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const kRegisters16[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
const char* const kRegisters8[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
const char* const kSegments[6] = {"es", "cs", "ss", "ds", "fs", "gs"};
// These are the 16-bit base/index pairs, indexed by r/m when the address size is 16 bits.
const char* const kBases16[8] = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// The template uses MMX register operands.
bool IsMmxTemplate(const std::string& Template) {
    return Template.find("#P") != std::string::npos || Template.find("#Q") != std::string::npos ||
           Template.find("#N") != std::string::npos;
}

// Gives " name" when the callback exists and returns a non-empty name, and otherwise nothing.
std::string WithName(const TDisAsmNameEvent& Event, uint64_t Address) {
    if (!Event) {
        return "";
    }
    const std::string name = Event(Address);
    return name.empty() ? "" : " " + name;
}

// The processor accepts lock only before these, and only with a memory destination.
bool Lockable(const std::string& Mnemonic, const std::string& Operands) {
    static const char* const kLockable[] = {"add",     "adc",       "and", "btc", "btr",  "bts",
                                            "cmpxchg", "cmpxchg8b", "dec", "inc", "neg",  "not",
                                            "or",      "sbb",       "sub", "xor", "xadd", "xchg"};
    // Only the first operand, the text before ", ", is tested for '['. So "add dword ptr [eax],
    // ecx" passes and "add eax, [ecx]" fails.
    const size_t comma = Operands.find(", ");
    return std::find(std::begin(kLockable), std::end(kLockable), Mnemonic) != std::end(kLockable) &&
           Operands.substr(0, comma).find('[') != std::string::npos;
}

// One instruction being decoded from at most kMaxLength bytes.
class TDecoding {
  public:
    // Unknown means no instruction and becomes a "db" byte. Short means the readable bytes ended
    // before 15.
    enum class TResult { Done, Unknown, Short };

    TDecoding(const uint8_t* Code, size_t Size, uint32_t Address, const TDisAsmCallbacks& Callbacks)
        : Code(Code), Size(Size), Address(Address), Callbacks(Callbacks) {}

    TResult Run();

    // Text, Length and Mark are meaningful only after Run returns Done.
    std::string Text;
    size_t Length = 0;
    bool Mark = false;

  private:
    bool NextByte(uint8_t& Byte);
    bool ReadValue(int Bytes, uint64_t& Value);
    bool Expand(std::string Work);
    bool Steer(std::string& Work, size_t& Index);
    bool Continue(std::string& Work, size_t& Index, const char* Next);
    bool Operand(char Kind, std::string_view Sizes);
    bool ModRM();
    bool MemoryText();
    bool Register(char Size, int Number);
    bool Memory(char Size);
    bool Immediate(char Size, bool Signed);
    bool Relative(char Size, char Kind);
    bool Offset(char Size);
    bool FarPointer();
    const char* PointerSize(char Size) const;

    const uint8_t* Code;
    size_t Size;
    uint32_t Address;
    const TDisAsmCallbacks& Callbacks;
    // The count of bytes consumed so far, which becomes Length on success.
    size_t Position = 0;
    // Set when NextByte failed because the buffer ended, as opposed to the 15-byte limit.
    bool RanShort = false;

    // Out collects the expanded template text. Comment collects callback text that is appended
    // after the whole instruction.
    std::string Out;
    std::string Comment;
    bool Operand16 = false;
    bool Address16 = false;
    bool Lock = false;
    // Holds 0, 0xF3 or 0xF2. A later rep or repne prefix overwrites an earlier one.
    uint8_t RepeatByte = 0;
    // This segment override applies to memory and offset operands.
    const char* Segment = nullptr;

    // The ModRM fields are cached so that several operands share one ModRM byte.
    bool HaveModRM = false;
    uint8_t ModRMByte = 0;
    int Mod = 0;
    int Reg = 0;
    int Rm = 0;
    // The memory operand text is cached so its SIB and displacement bytes are consumed once.
    bool HaveMemory = false;
    std::string Mem;
};

bool TDecoding::NextByte(uint8_t& Byte) {
    if (Position >= Size || Position >= kMaxLength) {
        // Short only when the buffer held fewer than 15 bytes. With Size 3 at Position 3 it is
        // Short, and with Size 15 at Position 15 the result is Unknown.
        RanShort = Position >= Size && Size < kMaxLength;
        return false;
    }
    Byte = Code[Position++];
    return true;
}

bool TDecoding::ReadValue(int Bytes, uint64_t& Value) {
    Value = 0;
    for (int i = 0; i < Bytes; ++i) {
        uint8_t byte;
        if (!NextByte(byte)) {
            return false;
        }
        // Bytes are combined little-endian: 34 12 with Bytes = 2 gives 0x1234.
        Value |= static_cast<uint64_t>(byte) << (8 * i);
    }
    return true;
}

TDecoding::TResult TDecoding::Run() {
    uint8_t first;
    if (!NextByte(first)) {
        return TResult::Short;
    }
    const char* start = kOneByteTemplates[first];
    // A null entry or a failed expansion ends the decoding, and RanShort decides between Short and
    // Unknown.
    if (start == nullptr || !Expand(start)) {
        return RanShort ? TResult::Short : TResult::Unknown;
    }
    // Out is split at its first blank into mnemonic and operands, with the padding trimmed. "mov
    // eax, ecx" gives "mov" and "eax, ecx". With no blank, both positions equal Out.size() and the
    // operands come out empty.
    const size_t blank = std::min(Out.find(' '), Out.size());
    const std::string mnemonic = Out.substr(0, blank);
    const size_t from = std::min(Out.find_first_not_of(' ', blank), Out.size());
    const std::string operands = Out.substr(from, Out.find_last_not_of(' ') + 1 - from);
    // A lock before an instruction or operand that cannot take it is shown as a "db" byte.
    if (Lock && !Lockable(mnemonic, operands)) {
        return TResult::Unknown;
    }
    // Prefixes are written in a fixed order, lock then rep, whatever their byte order.
    std::string prefixes = Lock ? "lock " : "";
    if (RepeatByte != 0) {
        prefixes += RepeatByte == 0xF3 ? "rep " : "repne ";
    }
    // Instruction re-pads the text after the prefixes have joined the mnemonic.
    Text = disasm_text::Instruction(prefixes, mnemonic, operands) + Comment;
    Length = Position;
    return TResult::Done;
}

// Work is taken by value because Steer may replace it with another template.
bool TDecoding::Expand(std::string Work) {
    size_t i = 0;
    while (i < Work.size()) {
        // A '#' code is a kind letter followed by lower-case size letters. "#Ev, #Gv" calls
        // Operand('E', "v") and copies ", ", then calls Operand('G', "v").
        if (Work[i] == '#' && i + 1 < Work.size()) {
            size_t end = i + 2;
            while (end < Work.size() && IsLower(Work[end])) {
                ++end;
            }
            if (!Operand(Work[i + 1], std::string_view(Work).substr(i + 2, end - i - 2))) {
                return false;
            }
            i = end < Work.size() && Work[end] == ' ' ? end + 1 : end;
        } else if (Work[i] == '@' && i + 1 < Work.size()) {
            // Steer moves i itself, or resets it to 0 after replacing Work.
            if (!Steer(Work, i)) {
                return false;
            }
        } else {
            Out += Work[i++];
        }
    }
    return true;
}

// Replaces the rest of the work with Next (a null entry is no instruction).
bool TDecoding::Continue(std::string& Work, size_t& Index, const char* Next) {
    if (Next == nullptr) {
        return false;
    }
    Work = Next;
    Index = 0;
    return true;
}

bool TDecoding::Steer(std::string& Work, size_t& Index) {
    const char code = Work[Index + 1];
    // The argument is '\0' when the code stands at the end of the template.
    const char arg = Index + 2 < Work.size() ? Work[Index + 2] : '\0';
    uint8_t next;
    switch (code) {
        case 'e':
        case 'a': {
            size_t end = Index + 2;
            while (end < Work.size() && IsLower(Work[end])) {
                ++end;
            }
            // "@ecx" writes "ecx" with 32-bit operands and "cx" with 16-bit ones. "@a" tests the
            // address size instead.
            if (!(code == 'e' ? Operand16 : Address16)) {
                Out += 'e';
            }
            Out += Work.substr(Index + 2, end - Index - 2);
            Index = end;
            return true;
        }
        case 'm':
            Mark = true;
            Index += 2;
            return true;
        case 'o': {
            // Digit = size in bytes with 32-bit operands; 16-bit operands halve it.
            const int bytes = (arg - '0') / (Operand16 ? 2 : 1);
            Out += bytes == 1 ? 'b' : bytes == 2 ? 'w' : bytes == 4 ? 'd' : 'q';
            // This skips '@', 'o' and the digit.
            Index += 3;
            return true;
        }
        case 'c':
            // The 0F escape consumes the next byte and restarts from its two-byte template.
            if (arg == '2') {
                if (!NextByte(next)) {
                    return false;
                }
                // 66 before an MMX opcode, and F3 before the MMX moves, select instructions of
                // a later extension (on xmm registers); other F2 and F3 there are ignored.
                if (const char* two = kTwoByteTemplates[next];
                    two != nullptr && IsMmxTemplate(two) &&
                    (Operand16 || (RepeatByte == 0xF3 && (next == 0x6F || next == 0x7E)))) {
                    return false;
                }
                return Continue(Work, Index, kTwoByteTemplates[next]);
            }
            // An x87 escape needs ModRM to pick between its forms.
            if (!ModRM()) {
                return false;
            }
            return Continue(Work, Index,
                            kFpuTemplates[(arg - 'a') * kFpuEscapeSize +
                                          (ModRMByte > 0xBF ? 8 + ModRMByte - 0xC0 : Reg)]);
        case 'p':
        case 's':
            if (code == 's') {
                (arg == 'o' ? Operand16 : Address16) = true;
            } else if (arg == 'l') {
                Lock = true;
            } else if (arg == 'r' || arg == 'n') {
                RepeatByte = arg == 'r' ? 0xF3 : 0xF2;
            } else {
                // The position in "ecsdfg" maps the letters e, c, s, d, f, g to es, cs, ss, ds,
                // fs, gs.
                Segment = kSegments[std::string("ecsdfg").find(arg)];
            }
            // After recording a prefix, decoding continues with the template of the following
            // byte.
            return NextByte(next) && Continue(Work, Index, kOneByteTemplates[next]);
        case 'g':
        case 'h': {
            if (!ModRM()) {
                return false;
            }
            // For example, "@gc" with reg 5 reads kGroupTemplates[21], and "@h2" with reg 3 reads
            // kGroupSuffixes[11].
            const char* entry = code == 'g' ? kGroupTemplates[(arg - 'a') * 8 + Reg]
                                            : kGroupSuffixes[(arg - '1') * 8 + Reg];
            if (entry == nullptr) {
                return false;
            }
            // The entry replaces the three-character code and keeps the rest of the template.
            // Index restarts at 0 so the entry's own codes are expanded too.
            Work = entry + Work.substr(Index + 3);
            Index = 0;
            return true;
        }
        default:
            return false;
    }
}

bool TDecoding::Operand(char Kind, std::string_view Sizes) {
    // Only the first size letter is used, except for 'J', whose second letter chooses the call or
    // jump name, as in "#Jbj".
    const char size = Sizes.empty() ? '\0' : Sizes[0];
    switch (Kind) {
        case 'I':
        case 'H':
            return Immediate(size, Kind == 'H');
        case 'J':
            return Sizes.size() == 2 && Relative(size, Sizes[1]);
        case 'O':
            return Offset(size);
        case 'A':
            return FarPointer();
        default:
            break;
    }
    // The remaining kinds take their operand from the ModRM byte.
    if (!ModRM()) {
        return false;
    }
    switch (Kind) {
        case 'E':
            return Mod == 3 ? Register(size, Rm) : Memory(size);
        case 'L':
            // A register takes the operand size, while memory is a word.
            return Mod == 3 ? Register('v', Rm) : Memory('w');
        case 'G':
            return Register(size, Reg);
        case 'M':
            // A register-form ModRM makes this operand invalid.
            return Mod != 3 && Memory(size);
        case 'C':
        case 'D':
            Out += (Kind == 'C' ? "cr" : "dr") + std::to_string(Reg);
            return true;
        case 'S':
            if (Reg > 5) {
                return false;
            }
            Out += kSegments[Reg];
            return true;
        case 'R':
            // The mod bits are not checked, so the r/m field names a 32-bit register either way.
            Out += kRegisters32[Rm];
            return true;
        case 'P':
            Out += "mm" + std::to_string(Reg);
            return true;
        case 'Q':
            // Memory is handled here, and the register form falls through to the same text as N.
            if (Mod != 3) {
                return Memory(size);
            }
            [[fallthrough]];
        case 'N':
            if (Mod != 3) {
                return false;
            }
            Out += "mm" + std::to_string(Rm);
            return true;
        default:
            return false;
    }
}

// Reads the ModRM byte once; its SIB byte and displacement wait for a memory operand, as
// the moves to and from control registers take any mod bits for a register.
bool TDecoding::ModRM() {
    if (HaveModRM) {
        return true;
    }
    if (!NextByte(ModRMByte)) {
        return false;
    }
    HaveModRM = true;
    Mod = ModRMByte >> 6;
    Reg = (ModRMByte >> 3) & 7;
    Rm = ModRMByte & 7;
    return true;
}

bool TDecoding::MemoryText() {
    if (HaveMemory) {
        return true;
    }
    HaveMemory = true;
    std::string inner;
    std::string name;
    uint64_t value = 0;
    if (Address16) {
        // Mod 0 with r/m 6 is a bare 16-bit address with no base registers.
        if (Mod == 0 && Rm == 6) {
            if (!ReadValue(2, value)) {
                return false;
            }
            inner = Dollar(value, 4);
        } else {
            inner = kBases16[Rm];
            if (Mod != 0) {
                // Mod 1 reads a one-byte displacement and mod 2 a two-byte one.
                if (!ReadValue(Mod, value)) {
                    return false;
                }
                inner += Mod == 1 ? Displacement(static_cast<int8_t>(value), 2)
                                  : Displacement(static_cast<int16_t>(value), 4);
            }
        }
    } else {
        int base = Rm;
        std::string index;
        // r/m 4 introduces a SIB byte. An index field of 4 means no index, and the scale is 1 <<
        // ss. SIB 0x88 gives base eax, index ecx and "*4".
        if (Rm == 4) {
            uint8_t sib;
            if (!NextByte(sib)) {
                return false;
            }
            base = sib & 7;
            const int number = (sib >> 3) & 7;
            if (number != 4) {
                index = kRegisters32[number];
                if (sib >> 6 != 0) {
                    index += "*" + std::to_string(1 << (sib >> 6));
                }
            }
        }
        // Base 5 with mod 0 is a 32-bit absolute address. Only this form is offered to the
        // address-name callback.
        if (Mod == 0 && base == 5) {
            if (!ReadValue(4, value)) {
                return false;
            }
            inner = index.empty() ? Dollar(value, 4) : index + "+" + Dollar(value, 4);
            name = WithName(Callbacks.OnAddressName, value);
        } else {
            inner = kRegisters32[base];
            if (!index.empty()) {
                inner += "+" + index;
            }
            if (Mod != 0) {
                if (!ReadValue(Mod == 1 ? 1 : 4, value)) {
                    return false;
                }
                inner += Mod == 1 ? Displacement(static_cast<int8_t>(value), 2)
                                  : Displacement(static_cast<int32_t>(value), 4);
            }
        }
    }
    // The override, if any, comes first, as in "fs:[eax+$04]".
    Mem = std::string(Segment != nullptr ? Segment : "") + (Segment != nullptr ? ":" : "") + "[" +
          inner + "]" + name;
    return true;
}

// 'p' is a far pointer of 16:16 or 16:32 bits, and 'a' is a pair of operands. An unknown letter
// adds no size text.
const char* TDecoding::PointerSize(char Size) const {
    switch (Size) {
        case 'b':
            return "byte ptr ";
        case 'w':
            return "word ptr ";
        case 'd':
            return "dword ptr ";
        case 'q':
            return "qword ptr ";
        case 't':
            return "tbyte ptr ";
        case 'v':
            return Operand16 ? "word ptr " : "dword ptr ";
        case 'p':
            return Operand16 ? "dword ptr " : "fword ptr ";
        case 'a':
            return Operand16 ? "dword ptr " : "qword ptr ";
        default:
            return "";
    }
}

bool TDecoding::Register(char Size, int Number) {
    if (Size == 'v') {
        Size = Operand16 ? 'w' : 'd';
    }
    // Sizes other than b, w, d and v fail the operand.
    switch (Size) {
        case 'b':
            Out += kRegisters8[Number];
            return true;
        case 'w':
            Out += kRegisters16[Number];
            return true;
        case 'd':
            Out += kRegisters32[Number];
            return true;
        default:
            return false;
    }
}

bool TDecoding::Memory(char Size) {
    if (!MemoryText()) {
        return false;
    }
    Out += PointerSize(Size) + Mem;
    return true;
}

bool TDecoding::Immediate(char Size, bool Signed) {
    // 'e' reads one byte like 'b'. An unknown size gives 0 bytes and fails.
    const int bytes = Size == 'b' || Size == 'e' ? 1
                      : Size == 'w'              ? 2
                      : Size == 'd'              ? 4
                      : Size == 'v'              ? (Operand16 ? 2 : 4)
                                                 : 0;
    uint64_t value;
    if (bytes == 0 || !ReadValue(bytes, value)) {
        return false;
    }
    const int digits = bytes == 1 ? 2 : 4;
    const int64_t signedValue = bytes == 1   ? static_cast<int8_t>(value)
                                : bytes == 2 ? static_cast<int16_t>(value)
                                             : static_cast<int32_t>(value);
    if (Signed) {
        // A signed byte 0xFF prints as "-$01".
        Out += SignedDollar(signedValue, digits);
    } else if (Size == 'e') {
        // The byte is sign-extended to the operand size before it is used.
        Out +=
            Dollar(static_cast<uint64_t>(signedValue) & (Operand16 ? 0xFFFF : 0xFFFFFFFF), digits);
    } else {
        Out += Dollar(value, digits);
        // Only 4-byte unsigned immediates are offered to the name and string-literal callbacks.
        if (bytes == 4) {
            Out += WithName(Callbacks.OnAddressName, value);
            if (Callbacks.OnStringLiteral) {
                Comment += Callbacks.OnStringLiteral(value, 4);
            }
        }
    }
    return true;
}

bool TDecoding::Relative(char Size, char Kind) {
    // 'b' reads a one-byte distance, and any other size reads 2 or 4 bytes by operand size.
    const int bytes = Size == 'b' ? 1 : (Operand16 ? 2 : 4);
    uint64_t value;
    if (!ReadValue(bytes, value)) {
        return false;
    }
    const int64_t distance = bytes == 1   ? static_cast<int8_t>(value)
                             : bytes == 2 ? static_cast<int16_t>(value)
                                          : static_cast<int32_t>(value);
    // With 16-bit operands the instruction pointer wraps at 64 KB.
    const uint32_t target =
        static_cast<uint32_t>(Address + Position + distance) & (Operand16 ? 0xFFFFu : 0xFFFFFFFFu);
    Out += Dollar(target, 8);
    Out += WithName(Kind == 'c' ? Callbacks.OnCallName : Callbacks.OnJumpName, target);
    return true;
}

bool TDecoding::Offset(char Size) {
    uint64_t value;
    // The offset width follows the address size, not the operand size.
    if (!ReadValue(Address16 ? 2 : 4, value)) {
        return false;
    }
    Out += PointerSize(Size);
    if (Segment != nullptr) {
        Out += std::string(Segment) + ":";
    }
    Out += "[" + Dollar(value, 4) + "]" + WithName(Callbacks.OnAddressName, value);
    return true;
}

bool TDecoding::FarPointer() {
    uint64_t offset;
    uint64_t selector;
    // The offset is stored before the selector but printed after it: EA 78 56 34 12 08 00 gives
    // "$0008:$12345678".
    if (!ReadValue(Operand16 ? 2 : 4, offset) || !ReadValue(2, selector)) {
        return false;
    }
    Out += Dollar(selector, 4) + ":" + Dollar(offset, 4) + WithName(Callbacks.OnFarName, offset);
    return true;
}

}  // namespace

uint32_t TDisAsm::DisassembleInstruction(uint64_t Address, std::string& Text) {
    // Mark and Text are cleared so a failed call leaves neither from the previous instruction.
    Mark = false;
    Text.clear();
    uint8_t code[kMaxLength];
    // Fewer than 15 bytes may be readable. With none, the result is 0 and the text stays empty.
    const size_t size = Memory.Read(Address, code, sizeof code);
    if (size == 0) {
        return 0;
    }
    // Only the low 32 bits of the address are used for relative targets.
    TDecoding decoding(code, size, static_cast<uint32_t>(Address), Callbacks);
    switch (decoding.Run()) {
        case TDecoding::TResult::Done:
            Text = decoding.Text;
            Mark = decoding.Mark;
            return static_cast<uint32_t>(decoding.Length);
        case TDecoding::TResult::Unknown:
            // An unknown encoding yields one "db" byte of length 1, so a caller can step past it.
            Text = disasm_text::Instruction("", "db", Dollar(code[0], 2));
            return 1;
        case TDecoding::TResult::Short:
            // Bytes ending mid-instruction give length 0 and empty text.
            break;
    }
    return 0;
}

}  // namespace zivovaduv
