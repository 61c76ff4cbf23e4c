/*
 * Answers the scanner's address lookups with linear scans over the module, symbol and source-line
 * tables that the TD32 parser base fills at construction. A procedure name is undecorated against
 * the unit name that the module lookup finds for the same address. The line-number and source-name
 * lookups share one search, which returns the first source file and line entry that cover the
 * address. A failed lookup gives an empty string or a default-constructed result.
 */
#include "exception/base/debuginfo/td32_scanner.h"

#include <algorithm>

namespace zivovaduv {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

}  // namespace

std::string UndecorateTD32Name(std::string_view name, std::string_view unitName) {
    if (name.starts_with('@')) {
        name.remove_prefix(1);
    }
    if (const size_t dollar = name.find('$'); dollar != std::string_view::npos) {
        // When the '$' follows an '@', that '@' is cut too, so no trailing dot is left once '@'
        // becomes '.'.
        name = name.substr(0, dollar > 0 && name[dollar - 1] == '@' ? dollar - 1 : dollar);
    }
    std::string dotted(name);
    std::replace(dotted.begin(), dotted.end(), '@', '.');
    std::string result;
    for (size_t i = 0; i < dotted.size(); ++i) {
        // A doubled separator marks a name that itself begins with '@': "System..LStrAsg" becomes
        // "System.@LStrAsg".
        if (dotted[i] == '.' && i + 1 < dotted.size() && dotted[i + 1] == '.') {
            result += ".@";
            ++i;
        } else {
            result += dotted[i];
        }
    }
    // The unit is compared case-insensitively and removed only when a dot follows it, so unit
    // "Unit1" leaves "Unit10.TForm" alone.
    if (!unitName.empty() && StartsWithNoCase(result, unitName) &&
        result.size() > unitName.size() && result[unitName.size()] == '.') {
        result.erase(0, unitName.size() + 1);
    }
    return result;
}

std::string TELTD32InfoScanner::ModuleNameFromAddr(uint32_t va) const {
    for (const TELModuleInfo& module : Modules()) {
        for (const TELSegmentInfo& segment : module.Segments) {
            // The segment end is inclusive, so va == Offset + Size still matches. The sum is
            // widened to 64 bits so it cannot wrap, and the first module listed wins.
            if (segment.Offset <= va && va <= uint64_t{segment.Offset} + segment.Size) {
                return std::string(Name(module.NameIndex));
            }
        }
    }
    return {};
}

TELProcAtAddr TELTD32InfoScanner::ProcNameFromAddr(uint32_t va) const {
    for (const TELSymbolInfo& symbol : Symbols()) {
        // The range is half-open. For Offset 0x1000 and Length 0x20, va 0x1010 matches with
        // displacement 0x10, and va 0x1020 does not match.
        if (symbol.IsProc() && symbol.Offset <= va &&
            va < uint64_t{symbol.Offset} + symbol.Length) {
            return {UndecorateTD32Name(Name(symbol.NameIndex), ModuleNameFromAddr(va)),
                    va - symbol.Offset};
        }
    }
    return {};
}

TELTD32InfoScanner::TLineHit TELTD32InfoScanner::LineFromAddr(uint32_t va) const {
    for (const TELSourceModuleInfo& source : SourceModules()) {
        const std::vector<TELLineInfo>& lines = source.Lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            // An entry covers va on an exact hit or when va lies strictly before the next entry's
            // offset. With entries at 0x10 and 0x18, va 0x14 maps to the first. The last entry
            // matches only exactly, and entries are taken in their stored order.
            if (lines[i].Offset == va ||
                (lines[i].Offset < va && i + 1 < lines.size() && lines[i + 1].Offset > va)) {
                return {&source, &lines[i]};
            }
        }
    }
    return {};
}

TELLineAtAddr TELTD32InfoScanner::LineNumberFromAddr(uint32_t va) const {
    const TLineHit hit = LineFromAddr(va);
    // The second value is va's distance from the start of the matched line.
    return hit.Line ? TELLineAtAddr{hit.Line->LineNo, va - hit.Line->Offset} : TELLineAtAddr{};
}

std::string TELTD32InfoScanner::SourceNameFromAddr(uint32_t va) const {
    const TLineHit hit = LineFromAddr(va);
    return hit.Source ? std::string(Name(hit.Source->NameIndex)) : std::string();
}

}  // namespace zivovaduv
