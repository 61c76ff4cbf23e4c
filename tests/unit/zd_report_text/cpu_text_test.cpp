/*
 * Checks BuildCPUText against real memory: a 16-slot stack array and a 256-byte code array whose
 * bytes equal their index. The text must open with the register block. The stack column and the
 * memory-dump column follow side by side under two rules, and every dump line is exactly as wide
 * as the rules. An unreadable exception address drops the dump but keeps the registers.
 */
#include "exception/report/text/cpu_text.h"

#include <gtest/gtest.h>

#include <array>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {
namespace {

TEST(CPUText, RegistersAndTheDumpOfReadableMemory) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    std::array<std::uint64_t, 16> stack{};
    for (std::size_t i = 0; i < stack.size(); ++i) {
        // Each slot holds 0x1000 plus its index, so a printed value shows which slot a line came
        // from.
        stack[i] = 0x1000 + i;
    }
    std::array<char, 256> code{};
    for (std::size_t i = 0; i < code.size(); ++i) {
        code[i] = static_cast<char>(i);
    }
    TReportData data;
    data.ExceptionAddress = reinterpret_cast<std::uint64_t>(code.data());
    data.Context = TReportRegisters{};
    data.Context->RAX = 0xDEADBEEF;
    data.Context->RSP = reinterpret_cast<std::uint64_t>(stack.data());
    const std::string text = BuildCPUText(options, data);

    EXPECT_TRUE(text.starts_with("Registers:\r\n" + std::string(45, '-') +
                                 "\r\nRAX: 00000000DEADBEEF   RDI: 0000000000000000\r\n"));
    const std::string sp = IntToHex(data.Context->RSP, 16);
    const std::string at = IntToHex(data.ExceptionAddress + 64, 16);
    // Each dump line moves 8 bytes down the stack and 16 bytes through memory. The line at RSP+32
    // therefore holds 0x1004 and pairs with address+64, bytes 0x40–0x4F. Printable bytes are shown
    // as characters; others, as in the first line, as '.'.
    const std::string line4 = IntToHex(data.Context->RSP + 32, 16) + ": 0000000000001004   " + at +
                              ":  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F @ABCDEFGHIJKLMNO";
    EXPECT_NE(text.find("\r\n" + line4 + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(":  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ................\r\n"),
              std::string::npos);
    // Every dump line is exactly as wide as the two rules above it.
    const std::string rules = std::string(34, '-') + "   " + std::string(83, '-');
    EXPECT_NE(text.find("\r\n" + rules + "\r\n"), std::string::npos);
    // 34 + 3 + 83 gives a width of 120 characters.
    EXPECT_EQ(line4.size(), rules.size());
    EXPECT_NE(text.find("\r\n\r\nStack:                               Memory Dump:\r\n"),
              std::string::npos);
    // The total is 30 newlines, including 16 dump lines: one for each stack slot, and 256 / 16
    // rows of code.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 9 + 1 + 2 + 16);

    data.ExceptionAddress = 8;  // unreadable: no dump, registers still shown
    const std::string noDump = BuildCPUText(options, data);
    EXPECT_TRUE(noDump.ends_with(std::string(83, '-') + "\r\n"));
    EXPECT_NE(noDump.find("RSP: " + sp), std::string::npos);
}

}  // namespace
}  // namespace zivovaduv
