// The annotated dump around an exception address.
#include "exception/base/disasm/dump_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "exception/base/disasm/dis_asm.h"
#include "tests/support/block_memory.h"

namespace zivovaduv {
namespace {

// Address of the first byte of each test block; the address comments on the code arrays count from
// it.
constexpr uint64_t kBase = 0x00401000;

// Routines by their first address; each reaches up to the next one.
class TFakePositions : public TSourcePositions {
  public:
    // One routine: the position reported for its addresses, the address one past its end, and the
    // first address of each source line mapped to that line's number.
    struct TRoutine {
        TSourcePosition Position;
        uint64_t End;
        std::map<uint64_t, uint32_t> Lines;  // first address of each source line
    };

    // Keys the routine by Start, so a second Add with the same start replaces the first; Unit,
    // Class and Proc become the position reported for any address inside the routine.
    void Add(uint64_t Start, uint64_t End, const char* Unit, const char* Class, const char* Proc,
             std::map<uint64_t, uint32_t> Lines) {
        TRoutine routine;
        routine.Position.Address = Start;
        routine.Position.UnitName = Unit;
        routine.Position.ClassName = Class;
        routine.Position.ProcName = Proc;
        routine.End = End;
        routine.Lines = std::move(Lines);
        Routines[Start] = routine;
    }

    bool GetSourceInfo(uint64_t Address, TSourcePosition& Info) const override {
        auto found = Routines.upper_bound(Address);
        if (found == Routines.begin()) {
            return false;
        }
        const TRoutine& routine = (--found)->second;
        if (Address >= routine.End) {
            return false;
        }
        Info = routine.Position;
        auto line = routine.Lines.upper_bound(Address);
        if (line != routine.Lines.begin()) {
            --line;
            Info.Line = line->second;
            Info.LineOffset = line->second - routine.Lines.begin()->second;
        }
        return true;
    }

    // Only 0x402000 names an object's class; every other address gives an empty name.
    std::string ObjectClassName(uint64_t Address) const override {
        return Address == 0x00402000 ? "TForm1" : "";
    }

    std::map<uint64_t, TRoutine> Routines;
};

// Two routines of a unit and a string literal after them.
const std::vector<uint8_t> kCode = {
    0x55,                                            // 401000 push ebp
    0x8B, 0xEC,                                      // 401001 mov ebp, esp
    0x68, 0x20, 0x10, 0x40, 0x00,                    // 401003 push $401020 (the literal)
    0xE8, 0x03, 0x00, 0x00, 0x00,                    // 401008 call $401010
    0x90, 0x90, 0x90,                                // 40100D nop
    0x8B, 0x45, 0x08,                                // 401010 mov eax, [ebp+8]
    0xC6, 0x00, 0x01,                                // 401013 mov byte ptr [eax], 1
    0xC9,                                            // 401016 leave
    0xC3,                                            // 401017 ret
    0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90,  // 401018
    'H',  'i',  0x01, 0x00,                          // 401020
};

TFakePositions UnitPositions() {
    TFakePositions positions;
    positions.Add(0x401000, 0x401010, "Main.pas", "TForm1", "Button1Click",
                  {{0x401000, 30}, {0x401003, 31}, {0x401008, 32}});
    positions.Add(0x401010, 0x401018, "Main.pas", "", "Helper", {{0x401010, 40}, {0x401013, 42}});
    return positions;
}

// Puts Code at Base in block memory and dumps around Address with a fresh decoder, which has no
// callbacks of its own.
std::string Dump(const std::vector<uint8_t>& Code, const TSourcePositions& Positions,
                 uint64_t Address, uint64_t Base = kBase) {
    TBlockMemory memory(Base, Code);
    TDisAsm disasm(memory);
    return DumpAssembler(disasm, Positions, Address);
}

TEST(DumpAssembler, AnnotatesRoutinesLinesNamesAndLiterals) {
    EXPECT_EQ(Dump(kCode, UnitPositions(), 0x401008),
              "; Main.TForm1.Button1Click\r\n"
              "; ------------------------\r\n"
              "00401000  push    ebp                       ; Line=30 - Offset=0\r\n"
              "00401001  mov     ebp, esp\r\n"
              "00401003  push    $401020                   ; 'Hi.' Line=31 - Offset=1\r\n"
              "00401008  call    $00401010 Main.Helper     ; <-- EXCEPTION Line=32 - Offset=2\r\n"
              "0040100D  nop\r\n"
              "0040100E  nop\r\n"
              "0040100F  nop\r\n"
              ";\r\n"
              "; Main.Helper\r\n"
              "; -----------\r\n"
              "00401010  mov     eax, dword ptr [ebp+$08]  ; Line=40 - Offset=0\r\n"
              "00401013  mov     byte ptr [eax], $01       ; Line=42 - Offset=2\r\n"
              "00401016  leave\r\n"
              "00401017  ret");
}

// An exception at Helper's first instruction must open the dump with Helper's header, with nothing
// of Button1Click before it; the comparison stops before the 0x401013 line.
TEST(DumpAssembler, AddressAtARoutinesStartShowsThatRoutinesHeaderFirst) {
    const std::string dump = Dump(kCode, UnitPositions(), 0x401010);
    EXPECT_EQ(dump.substr(0, dump.find("\r\n00401013")),
              "; Main.Helper\r\n"
              "; -----------\r\n"
              "00401010  mov     eax, dword ptr [ebp+$08]  ; <-- EXCEPTION Line=40 - Offset=0");
}

// The call lands at 0x401008, inside Button1Click but not at its start, so its name carries the
// line; 0x402000 lies in no routine and takes its name from ObjectClassName.
TEST(DumpAssembler, NamesTargetsByRoutineLineOrObjectClass) {
    const std::vector<uint8_t> code = {
        0xE8, 0x03, 0x00, 0x00, 0x00,  // 401000 call $401008, two lines into the routine
        0xA1, 0x00, 0x20, 0x40, 0x00,  // 401005 mov eax, [$402000], an object
    };
    const std::string dump = Dump(code, UnitPositions(), 0x401005, 0x401000);
    EXPECT_NE(dump.find("call    $00401008 Main.TForm1.Button1Click (Line=32)"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("mov     eax, dword ptr [$402000] TForm1"), std::string::npos) << dump;
}

// The address of the last line of a dump around a nop at the block's start.
uint64_t LastAddress(const std::vector<uint8_t>& Code) {
    // Empty positions and the exception at the block's first byte; the eight hex digits after the
    // last line break are the address of the last line.
    const std::string dump = Dump(Code, TFakePositions(), kBase);
    return std::stoull(dump.substr(dump.rfind("\r\n") + 2, 8), nullptr, 16);
}

// Each case puts the exception at 0x401000. In the move case C6, C7, C8 and C9 decode as 3-, 6-,
// 4- and 1-byte instructions ending at 0x40100E, so the ret at 0x40100F closes the dump; twenty
// one-byte inc eax stop at 0x401000 plus ten, 0x40100A.
TEST(DumpAssembler, StopsAfterAReturnOrTheTenthInstruction) {
    struct TCase {
        const char* What;
        std::vector<uint8_t> Code;  // a nop at the exception address, then these
        uint64_t Last;
    };
    const TCase cases[] = {
        {"near return", {0x90, 0x40, 0xC3, 0x40, 0x40}, 0x401002},
        {"near return with a count", {0x90, 0xC2, 0x08, 0x00, 0x40}, 0x401001},
        {"far return", {0x90, 0x40, 0xCB, 0x40}, 0x401002},
        {"far return with a count", {0x90, 0xCA, 0x04, 0x00, 0x40}, 0x401001},
        {"moves, enter and leave between the return opcodes go on",
         {0x90, 0xC6, 0x00, 0x01, 0xC7, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC8, 0x10, 0x00, 0x00, 0xC9,
          0xC3, 0x40},
         0x40100F},
        {"ten instructions and no return", std::vector<uint8_t>(20, 0x40), 0x40100A},
    };
    for (const TCase& item : cases) {
        EXPECT_EQ(LastAddress(item.Code), item.Last) << item.What;
    }
}

TEST(DumpAssembler, ShowsAtMostTenInstructionsBefore) {
    // Thirty one-byte instructions, then mov eax, [ebp+8] and one more.
    std::vector<uint8_t> code(34, 0x40);
    code[30] = 0x8B;
    code[31] = 0x45;
    code[32] = 0x08;
    // The exception is at 0x40101E; ten one-byte instructions before it start the dump at
    // 0x401014, and ten before, the exception and the one inc after it make twelve lines joined by
    // eleven line breaks.
    const std::string dump = Dump(code, TFakePositions(), kBase + 30);
    EXPECT_EQ(dump.substr(0, 8), "00401014");
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 11);
    EXPECT_NE(dump.find("0040101E  mov     eax, dword ptr [ebp+$08]  ; <-- EXCEPTION"),
              std::string::npos)
        << dump;
}

TEST(DumpAssembler, UnreadableBytesShortenTheDump) {
    // Readable from three bytes before the address to one instruction after it.
    const std::vector<uint8_t> code = {0x40, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x41};
    // Reads before 0x401000 fail, so only two instructions come before the exception, and the dump
    // ends after inc ecx where the block ends. When the instruction at the address itself is cut
    // short, the whole dump is empty.
    EXPECT_EQ(Dump(code, TFakePositions(), kBase + 3),
              "00401000  inc     eax\r\n"
              "00401001  mov     ebp, esp\r\n"
              "00401003  mov     eax, dword ptr [ebp+$08]  ; <-- EXCEPTION\r\n"
              "00401006  inc     ecx");
    // The instruction at the address itself is cut short.
    EXPECT_EQ(Dump({0x40, 0x8B, 0x45, 0x08, 0x8B}, TFakePositions(), kBase + 4), "");
}

// After a dump the caller's OnCallName must be back in place, so decoding the call again appends
// Mine and not a routine name.
TEST(DumpAssembler, LeavesTheDecodersCallbacksAsTheyWere) {
    TBlockMemory memory(kBase, kCode);
    TDisAsm disasm(memory);
    disasm.Callbacks.OnCallName = [](uint64_t) { return std::string("Mine"); };
    DumpAssembler(disasm, UnitPositions(), 0x401008);
    std::string text;
    disasm.DisassembleInstruction(0x401008, text);
    EXPECT_EQ(text, "call    $00401010 Mine");
}

}  // namespace
}  // namespace zivovaduv
