/*
 * Builds the report's assembler section and CPU block. BuildCPUText writes the register table from
 * the optional saved context, then a dump of stack words at RSP beside memory at the exception
 * address, both read through SafeRead. The widths come from cpu_layout, so headings and rules line
 * up over the columns. Both builders check the kLogAssemblerAndCPU option bit.
 */
#include "exception/report/text/cpu_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/base/utils/strings.h"
#include "exception/report/text/cpu_layout.h"
#include "exception/report/text/text_table.h"

namespace zivovaduv {

namespace {

using namespace cpu_layout;

constexpr int kDigitsWide = static_cast<int>(kDigits);
constexpr std::size_t kDumpLines = 16;
constexpr std::size_t kStackWord = 8;
const std::string kBlanks(kGap, ' ');

std::string Register(const std::optional<TReportRegisters>& context,
                     std::uint64_t TReportRegisters::*field) {
    return context ? IntToHex((*context).*field, kDigitsWide)
                   : "????" + std::string(kDigits - 4, ' ');
}

std::string RegisterRows(const std::optional<TReportRegisters>& context) {
    using R = TReportRegisters;
    using Entry = std::pair<const char*, std::uint64_t R::*>;
    // Names are three characters, with "R8 " padded, so each row is 5+16+3+5+16 = 45 characters,
    // kRegisterRow. R15 has no partner and gets a row of its own.
    static constexpr std::array<std::pair<Entry, Entry>, 8> kPairs = {{
        {{"RAX", &R::RAX}, {"RDI", &R::RDI}},
        {{"RBX", &R::RBX}, {"RSI", &R::RSI}},
        {{"RCX", &R::RCX}, {"RSP", &R::RSP}},
        {{"RDX", &R::RDX}, {"RIP", &R::RIP}},
        {{"RBP", &R::RBP}, {"R8 ", &R::R8}},
        {{"R9 ", &R::R9}, {"R10", &R::R10}},
        {{"R11", &R::R11}, {"R12", &R::R12}},
        {{"R13", &R::R13}, {"R14", &R::R14}},
    }};
    std::string rows;
    for (const auto& [left, right] : kPairs) {
        rows += std::string(left.first) + ": " + Register(context, left.second) + kBlanks +
                right.first + ": " + Register(context, right.second) + "\r\n";
    }
    rows += "R15: " + Register(context, &R::R15) + "\r\n";
    return rows;
}

std::string Dump(const TReportData& data) {
    if (!data.Context) {
        return {};
    }
    std::array<std::uint64_t, kDumpLines> stack{};
    std::array<std::uint8_t, kDumpLines * kBytesPerLine> memory{};
    const std::uint64_t sp = data.Context->RSP;
    const std::uint64_t at = data.ExceptionAddress;
    // Sixteen stack words of 8 bytes and 256 memory bytes are read in full. If either read fails
    // the dump is empty, while the headings above it are still written.
    if (!SafeRead(reinterpret_cast<const void*>(sp), stack.data(), sizeof stack) ||
        !SafeRead(reinterpret_cast<const void*>(at), memory.data(), sizeof memory)) {
        return {};
    }
    std::string dump;
    for (std::size_t line = 0; line < kDumpLines; ++line) {
        dump += IntToHex(sp + line * kStackWord, kDigitsWide) + ": " +
                IntToHex(stack[line], kDigitsWide) + kBlanks +
                IntToHex(at + line * kBytesPerLine, kDigitsWide) + ": ";
        std::string chars;
        for (std::size_t i = 0; i < kBytesPerLine; ++i) {
            const std::uint8_t byte = memory[line * kBytesPerLine + i];
            dump += " " + IntToHex(byte, 2);
            // Bytes 32 to 126 show as themselves and others as '.': 0x41 gives " 41" and 'A', 0x0A
            // gives " 0A" and '.'. Each line is 16+2+16+3+16+2+48+1+16 = 120 characters,
            // kDumpLineWidth.
            chars += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.';
        }
        dump += " " + chars + "\r\n";
    }
    return dump;
}

}  // namespace

TAssemblerSection BuildAssemblerSection(const TZivovaDuvModuleOptions& options,
                                        const TReportData& data) {
    const std::string& caption = options.Text(ztAssemblerHeader);
    // The rule under the caption is at least as long as the caption plus its colon. It grows to
    // the longest dump line, not counting a trailing CR.
    std::size_t rule = caption.size() + 1;
    TAssemblerSection section;
    if ((options.LogOptions() & kLogAssemblerAndCPU) != 0 && !data.AssemblerDump.empty()) {
        for (const std::string& line : SplitString(data.AssemblerDump, "\n")) {
            rule = std::max(rule, line.size() - (line.ends_with('\r') ? 1 : 0));
        }
        section.Text = data.AssemblerDump;
        // When a dump is present the text always ends in CR LF. When the option is off or the dump
        // is empty, only the caption and rule are returned.
        if (!section.Text.ends_with("\r\n")) {
            section.Text += "\r\n";
        }
    }
    section.Caption = caption + ":\r\n" + std::string(rule, '-');
    return section;
}

std::string BuildCPUText(const TZivovaDuvModuleOptions& options, const TReportData& data) {
    const std::string& registers = options.Text(ztRegisters);
    if ((options.LogOptions() & kLogAssemblerAndCPU) == 0) {
        return EmptySection(registers);
    }
    // The stack heading is padded to column 37, kMemoryAddress, so the memory heading sits over
    // the memory half. The rule is 34 dashes, the gap and 83 dashes, the same 120 characters as a
    // dump line.
    return registers + ":\r\n" + std::string(kRegisterRow, '-') + "\r\n" +
           RegisterRows(data.Context) + "\r\n" +
           PadRight(options.Text(ztStack) + ":", kMemoryAddress) + options.Text(ztMemoryDump) +
           ":\r\n" + std::string(kStackColumn, '-') + kBlanks + std::string(kMemoryColumn, '-') +
           "\r\n" + Dump(data);
}

}  // namespace zivovaduv
