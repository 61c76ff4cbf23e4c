// Reads our disassembler's text back into operands.
#include <stdexcept>

#include "tests/unit/zd_disasm/oracle/decoded_instruction.h"

namespace zivovaduv::disasm_oracle {

namespace {

// Builds the message from the reason followed by the whole parsed line in quotes, so each failure
// shows which text was rejected. Being noreturn lets callers skip an else after it.
[[noreturn]] void Fail(const std::string& Why, const std::string& Text) {
    throw std::runtime_error(Why + " in \"" + Text + "\"");
}

// Accepts only a non-empty run of uppercase hex digits: "1f", "" and "-1" all fail here before
// stoull sees them. More than sixteen digits makes stoull throw out_of_range.
uint64_t HexValue(const std::string& Digits, const std::string& Text) {
    if (Digits.empty() || Digits.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        Fail("bad hexadecimal digits \"" + Digits + "\"", Text);
    }
    return std::stoull(Digits, nullptr, 16);
}

// "$1F", "-$01", "1"
int64_t Number(const std::string& Item, const std::string& Text) {
    // A bare "1" is the only number accepted without "$".
    if (Item == "1") {
        return 1;
    }
    // Trace: "-$08" gives negative true, digits "08" and result -8. "$1F" gives digits "1F" and
    // result 31. "1F" without "$" fails.
    const bool negative = Item.rfind("-$", 0) == 0;
    if (!negative && Item.rfind("$", 0) != 0) {
        Fail("number without \"$\": " + Item, Text);
    }
    const uint64_t magnitude = HexValue(Item.substr(negative ? 2 : 1), Text);
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// Takes an optional size prefix, then an optional two-letter segment with ':', then a bracketed
// list of terms joined by '+' or '-'. It fills Kind, MemorySize, Segment, Base, Index, Scale and
// Displacement.
TDecodedOperand Memory(std::string Item, const std::string& Text) {
    TDecodedOperand operand;
    operand.Kind = TDecodedOperand::TKind::Memory;
    static const std::pair<const char*, int> kSizes[] = {{"byte ptr ", 1},  {"word ptr ", 2},
                                                         {"dword ptr ", 4}, {"fword ptr ", 6},
                                                         {"qword ptr ", 8}, {"tbyte ptr ", 10}};
    // Every prefix is tried. Once one is erased the text starts with a segment or '[', so no later
    // entry matches.
    for (const auto& [size, bytes] : kSizes) {
        if (Item.rfind(size, 0) == 0) {
            Item.erase(0, std::string(size).size());
            operand.MemorySize = bytes;
        }
    }
    const size_t open = Item.find('[');
    if (open == std::string::npos || Item.back() != ']') {
        Fail("bad memory operand " + Item, Text);
    }
    // A segment must be exactly two characters and a colon, which puts '[' at index 3:
    // "fs:[$0028]" gives Segment "fs".
    if (open != 0) {
        if (open != 3 || Item[2] != ':') {
            Fail("bad segment in " + Item, Text);
        }
        operand.Segment = Item.substr(0, 2);
    }
    // Drops both brackets; "[rdx]" leaves "rdx".
    const std::string inner = Item.substr(open + 1, Item.size() - open - 2);
    size_t start = 0;
    while (start < inner.size()) {
        // The search starts one past the term's own leading sign so that sign is not taken as its
        // end. Trace of "rsi+rcx*4-$08": "rsi" becomes Base, "+rcx*4" becomes Index rcx with Scale
        // 4, and "-$08" becomes Displacement -8.
        size_t end = inner.find_first_of("+-", start + 1);
        if (end == std::string::npos) {
            end = inner.size();
        }
        std::string term = inner.substr(start, end - start);
        // The sign is noted before '+' is erased, so a term written after a sign is never taken as
        // the base.
        const bool sign = term[0] == '+' || term[0] == '-';
        const bool negative = term[0] == '-';
        if (term[0] == '+') {
            term.erase(0, 1);
        }
        // Any term holding '$' is the displacement; a second one would replace the first.
        if (term.find('$') != std::string::npos) {
            operand.Displacement = Number(term, Text);
        } else if (negative) {
            Fail("negative register", Text);
        } else if (const size_t star = term.find('*'); star != std::string::npos) {
            operand.Index = term.substr(0, star);
            operand.Scale = std::stoi(term.substr(star + 1));
        } else if (operand.Base.empty() && !sign) {
            operand.Base = term;
        } else {
            operand.Index = term;
        }
        start = end;
    }
    return operand;
}

}  // namespace

// Splits one line of our disassembler into prefixes, mnemonic and typed operands. Length is stored
// as given, not derived from the text.
TDecodedInstruction ParseOurText(const std::string& Text, size_t Length) {
    TDecodedInstruction result;
    result.Length = Length;
    std::string rest = Text;
    // Prefixes are tried once each, in this order, so "lock rep " collects both but "rep lock "
    // stops after "rep ". Each is kept with its trailing space.
    for (const char* prefix : {"lock ", "rep ", "repne "}) {
        if (rest.rfind(prefix, 0) == 0) {
            result.Prefixes += prefix;
            rest.erase(0, std::string(prefix).size());
        }
    }
    // A line without a blank, such as "rep stosq" after its prefix, is all mnemonic and has no
    // operands. The "db" pseudo-mnemonic marks bytes that were not decoded.
    const size_t blank = rest.find(' ');
    result.Mnemonic = rest.substr(0, blank);
    result.Valid = result.Mnemonic != "db";
    if (blank == std::string::npos) {
        return result;
    }
    // Column of the blank in the whole line, counting the stripped prefixes.
    const size_t column = Text.size() - rest.size() + blank;
    const size_t operandsAt = rest.find_first_not_of(' ', blank);
    // A mnemonic ending before column 8 must have its operands start exactly at column 8; a longer
    // one takes a single space. "mov     rbp, rsp" has column 3, so operands must be at 8. "lock
    // cmpxchg ..." has prefix length 5 and blank 7, giving column 12, so operands must be at 8 =
    // blank+1 in rest.
    if (operandsAt != (column < 8 ? 8 - (Text.size() - rest.size()) : blank + 1)) {
        Fail("operands not after the mnemonic padded to eight characters", Text);
    }
    std::string operands = rest.substr(operandsAt);
    size_t start = 0;
    // The bound is <= so that a trailing ", " yields an empty item and fails. After the last item
    // start becomes size+2 and the loop ends.
    while (start <= operands.size()) {
        size_t end = operands.find(", ", start);
        if (end == std::string::npos) {
            end = operands.size();
        }
        const std::string item = operands.substr(start, end - start);
        // Rejects empty items and doubled spaces; "rbp,  rsp" yields " rsp" and fails.
        if (item.empty() || item.front() == ' ' || item.back() == ' ') {
            Fail("operands not separated by \", \"", Text);
        }
        TDecodedOperand operand;
        if (item.find('[') != std::string::npos) {
            operand = Memory(item, Text);
        } else if (const size_t colon = item.find(':'); colon != std::string::npos) {
            operand.Kind = TDecodedOperand::TKind::Immediate;
            operand.Immediate = static_cast<uint64_t>(Number(item.substr(0, colon), Text));
            result.Operands.push_back(operand);
            operand.Immediate = static_cast<uint64_t>(Number(item.substr(colon + 1), Text));
        } else if (item[0] == '$' || item[0] == '-' || item == "1") {
            operand.Kind = TDecodedOperand::TKind::Immediate;
            // ImmediateBytes halves the length counted from '$', so "$0010" gives 5/2 = 2, "-$08"
            // gives 3/2 = 1, and "$FFFFFFFFFFFFFFF0" gives 17/2 = 8.
            operand.Immediate = static_cast<uint64_t>(Number(item, Text));
            // The digits written tell the width of the value (at least).
            operand.ImmediateBytes =
                item == "1" ? 1 : static_cast<int>(item.size() - item.find('$')) / 2;
        } else {
            // A register name may hold only lowercase letters, digits and parentheses; uppercase
            // or other signs fail.
            if (item.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789()") !=
                std::string::npos) {
                Fail("bad register " + item, Text);
            }
            operand.Register = item;
        }
        result.Operands.push_back(operand);
        // Skips the two characters of ", ".
        start = end + 2;
    }
    return result;
}

// Writes uppercase two-digit hex bytes separated by single spaces: {0x48, 0x89} gives "48 89", and
// an empty span gives "".
std::string HexBytes(std::span<const uint8_t> Bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : Bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

}  // namespace zivovaduv::disasm_oracle
