/*
 * Checks RecogniseCallSite, which looks at the eight bytes ending just before a return address and
 * decides whether they end in an x86-64 call instruction. When they do, it gives the call's
 * length, its form and, for relative forms, its displacement. Before builds those eight bytes with
 * the encoding at the very end, so each case states only the instruction's own bytes. A table of
 * encodings is run first, including ones cut short or using a non-call opcode extension, and then
 * the decoded displacements are checked.
 */
#include "exception/capture/stack/call_site.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivovaduv {
namespace {

// The eight bytes before a return address: filler, then the encoding under test.
std::array<std::uint8_t, 8> Before(const std::vector<std::uint8_t>& tail) {
    std::array<std::uint8_t, 8> bytes;
    bytes.fill(0xCC);
    // The tail is copied so that it ends at the last byte, and the bytes before it stay 0xCC: a
    // five-byte tail such as E8 xx xx xx xx fills indexes 3 to 7 and leaves 0 to 2 as filler.
    std::copy(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
    return bytes;
}

TEST(CallSite, RecognisesEachCallEncodingAtItsTrueLength) {
    struct TCase {
        const char* What;
        std::vector<std::uint8_t> Tail;
        unsigned Length;  // 0: not a call
        TCallSite::TForm Form;
    };
    const TCase cases[] = {
        {"call rel32", {0xE8, 0x10, 0x00, 0x00, 0x00}, 5, TCallSite::Relative},
        {"call [rip+disp32]", {0xFF, 0x15, 0x00, 0x10, 0x00, 0x00}, 6, TCallSite::RipIndirect},
        {"call rax", {0xFF, 0xD0}, 2, TCallSite::Indirect},
        {"call r11", {0x41, 0xFF, 0xD3}, 3, TCallSite::Indirect},
        {"call [rax]", {0xFF, 0x10}, 2, TCallSite::Indirect},
        {"call [r13+0]", {0x41, 0xFF, 0x55, 0x00}, 4, TCallSite::Indirect},
        {"call [rax+disp8]", {0xFF, 0x50, 0x18}, 3, TCallSite::Indirect},
        {"call [rsp+disp8]", {0xFF, 0x54, 0x24, 0x08}, 4, TCallSite::Indirect},
        {"call [rax+rbx*8+disp8]", {0xFF, 0x54, 0xD8, 0x08}, 4, TCallSite::Indirect},
        {"call [rsp]", {0xFF, 0x14, 0x24}, 3, TCallSite::Indirect},
        {"call [rax+disp32]", {0xFF, 0x90, 0x00, 0x01, 0x00, 0x00}, 6, TCallSite::Indirect},
        {"call [rsp+disp32]", {0xFF, 0x94, 0x24, 0x00, 0x01, 0x00, 0x00}, 7, TCallSite::Indirect},
        {"call [rbx*8+disp32]", {0xFF, 0x14, 0xDD, 0x00, 0x10, 0x00, 0x00}, 7, TCallSite::Indirect},
        {"call [r12+rax*8+disp32]",
         {0x43, 0xFF, 0x94, 0xC4, 0x00, 0x01, 0x00, 0x00},
         8,
         TCallSite::Indirect},
        // A SIB form read at the length of the plain register form is no call.
        {"FF 54 without its SIB byte", {0xFF, 0x54, 0x08}, 0, TCallSite::Indirect},
        {"FF 94 without its SIB byte",
         {0xFF, 0x94, 0x00, 0x01, 0x00, 0x00},
         0,
         TCallSite::Indirect},
        {"FF 14 with a baseless SIB cut short", {0xFF, 0x14, 0x25}, 0, TCallSite::Indirect},
        {"jmp rax (FF /4)", {0xFF, 0xE0}, 0, TCallSite::Indirect},
        {"push [rax] (FF /6)", {0xFF, 0x30}, 0, TCallSite::Indirect},
        {"plain data", {0x00, 0x00}, 0, TCallSite::Indirect},
    };
    for (const TCase& test : cases) {
        const auto call = RecogniseCallSite(Before(test.Tail));
        // A zero Length marks an encoding that must not be taken as a call, and such a case's Form
        // is never compared.
        if (test.Length == 0) {
            EXPECT_FALSE(call.has_value()) << test.What;
            continue;
        }
        // ASSERT rather than EXPECT, because call is dereferenced on the next lines.
        ASSERT_TRUE(call.has_value()) << test.What;
        EXPECT_EQ(call->Length, test.Length) << test.What;
        EXPECT_EQ(call->Form, test.Form) << test.What;
    }
}

TEST(CallSite, GivesTheDisplacementOfRelativeAndRipRelativeCalls) {
    // F0 FF FF FF read little-endian is 0xFFFFFFF0, which as a signed 32-bit value is -16; the
    // RIP-relative case reads 34 12 00 00 as 0x1234.
    EXPECT_EQ(RecogniseCallSite(Before({0xE8, 0xF0, 0xFF, 0xFF, 0xFF}))->Displacement, -16);
    EXPECT_EQ(RecogniseCallSite(Before({0xFF, 0x15, 0x34, 0x12, 0x00, 0x00}))->Displacement,
              0x1234);
}

}  // namespace
}  // namespace zivovaduv
