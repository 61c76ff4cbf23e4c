/*
 * Builds the assembler section of an exception report. It finds a start up to ten instructions
 * before the exception address from which decoding lands exactly on that address. From there it
 * disassembles forward, marking the faulting instruction, each change of source line and each new
 * routine with a header. It stops ten instructions past the address, at a marked instruction, or
 * where the readable bytes end. For the dump, the decoder's callbacks are replaced with ones that
 * name targets from the debug information and show string literals, and a guard restores the
 * caller's set on every exit. Lines before the routine holding the exception are dropped, comments
 * are aligned, and the lines are joined by CR LF.
 */
#include "exception/base/disasm/dump_assembler.h"

#include <algorithm>
#include <vector>

#include "exception/base/disasm/disasm_text.h"

namespace zivovaduv {

namespace {

// Bytes looked at on each side of the exception address.
constexpr uint64_t kWindow = 70;
// Instructions shown before and after the one at the exception address.
constexpr size_t kInstructionsAround = 10;
// Characters of a string literal shown in a comment.
constexpr size_t kLiteralLength = 32;

// Puts the decoder's own callbacks back when the dump ends.
class TCallbacksGuard {
  public:
    // The copy is taken here, so the destructor puts back the caller's callbacks on any return
    // path, including an exception during stack unwinding.
    explicit TCallbacksGuard(TInstructionDecoder& Decoder)
        : Decoder(Decoder), Saved(Decoder.Callbacks) {}
    ~TCallbacksGuard() { Decoder.Callbacks = Saved; }
    // Copying is forbidden so that exactly one guard restores the saved callbacks.
    TCallbacksGuard(const TCallbacksGuard&) = delete;
    TCallbacksGuard& operator=(const TCallbacksGuard&) = delete;

  private:
    TInstructionDecoder& Decoder;
    TDisAsmCallbacks Saved;
};

std::string NameOf(const TSourcePositions& Positions, uint64_t Address) {
    TSourcePosition info;
    if (Positions.GetSourceInfo(Address, info)) {
        std::string text = RoutineText(info);
        if (!text.empty()) {
            if (info.LineOffset > 1) {
                text += " (Line=" + std::to_string(info.Line) + ")";
            }
            return text;
        }
    }
    return Positions.ObjectClassName(Address);
}

// Operands narrower than 4 bytes get no literal. Otherwise up to 32 bytes are read and cut at the
// first zero, and bytes below 32 become '.'. Example: "Hi\n\0" gives "  ; 'Hi.'". "..." follows
// when no zero was found in the bytes read.
std::string StringLiteral(const TMemoryReader& Memory, uint64_t Value, int Size) {
    if (Size < 4) {
        return "";
    }
    uint8_t bytes[kLiteralLength];
    const size_t count = Memory.Read(Value, bytes, sizeof bytes);
    if (count == 0) {
        return "";
    }
    std::string text;
    bool ended = false;
    for (size_t i = 0; i < count && !ended; ++i) {
        ended = bytes[i] == 0;
        if (!ended) {
            text += bytes[i] < 32 ? '.' : static_cast<char>(bytes[i]);
        }
    }
    return "  ; '" + text + "'" + (ended ? "" : "...");
}

// Keeps one ';' per line: when the line already has a comment, such as a literal, the new text is
// appended after a space instead of opening a second comment.
void AddComment(std::string& Line, const std::string& Comment) {
    Line += (Line.find(';') == std::string::npos ? "  ; " : " ") + Comment;
}

// The first instruction address, at most kInstructionsAround instructions before Address,
// from which decoding lands exactly on Address.
uint64_t SynchronisedStart(TInstructionDecoder& Decoder, uint64_t Address) {
    const TMemoryReader& memory = Decoder.Reader();
    // Clamped at zero so the window cannot wrap below address 0.
    uint64_t low = Address >= kWindow ? Address - kWindow : 0;
    uint8_t bytes[kWindow];
    // Raises low until every byte from low up to Address is readable, so no trial decode ends on
    // an unreadable page.
    while (low < Address && memory.Read(low, bytes, Address - low) != Address - low) {
        ++low;
    }
    std::string text;
    // Tries starts from the lowest upward, so the first chain that reaches Address exactly is the
    // longest aligned run.
    for (uint64_t start = low; start < Address; ++start) {
        std::vector<uint64_t> starts;
        uint64_t at = start;
        while (at < Address) {
            const uint32_t size = Decoder.DisassembleInstruction(at, text);
            if (size == 0) {
                break;
            }
            starts.push_back(at);
            at += size;
        }
        if (at == Address) {
            // With more than ten instructions, the tenth from the end is returned. Example: 14
            // starts gives starts[4], leaving ten before Address.
            return starts.size() > kInstructionsAround ? starts[starts.size() - kInstructionsAround]
                                                       : start;
        }
    }
    // No chain lands on Address, so the dump begins at the exception instruction itself.
    return Address;
}

// Comments start two characters after the longest instruction text; header lines stay.
void AlignComments(std::vector<std::string>& Lines) {
    // Length of the text before any ';', trailing spaces excluded. Example: "mov eax  ; x" gives
    // 7.
    auto instructionLength = [](const std::string& Line) {
        const size_t end = std::min(Line.find(';'), Line.size());
        const size_t last = Line.find_last_not_of(' ', end == 0 ? 0 : end - 1);
        return last == std::string::npos ? 0 : last + 1;
    };
    size_t longest = 0;
    for (const std::string& line : Lines) {
        // Header lines start with ';' and do not count toward the width.
        if (line[0] != ';') {
            longest = std::max(longest, instructionLength(line));
        }
    }
    for (std::string& line : Lines) {
        const size_t comment = line.find(';');
        if (line[0] != ';' && comment != std::string::npos) {
            line = line.substr(0, instructionLength(line)) +
                   std::string(longest + 2 - instructionLength(line), ' ') + line.substr(comment);
        }
    }
}

}  // namespace

// Only the last dot of the unit is cut, and a unit without a dot is kept whole. Example: empty
// unit and class with proc "Click" gives "Click".
std::string RoutineText(const TSourcePosition& Position) {
    const size_t dot = Position.UnitName.rfind('.');
    std::string text = Position.UnitName.substr(0, dot);
    for (const std::string* part : {&Position.ClassName, &Position.ProcName}) {
        if (!part->empty()) {
            text += (text.empty() ? "" : ".") + *part;
        }
    }
    return text;
}

std::string DumpAssembler(TInstructionDecoder& Decoder, const TSourcePositions& Positions,
                          uint64_t Address) {
    const TMemoryReader& memory = Decoder.Reader();
    // The exception instruction plus 70 bytes after it, the range the dump may cover forward.
    uint8_t bytes[kWindow + 1];
    if (memory.Read(Address, bytes, 4) < 4) {
        return "";
    }
    TCallbacksGuard guard(Decoder);
    // Cleared before probing, so the many trial decodes in SynchronisedStart call no name lookups
    // or literal reads.
    Decoder.Callbacks = TDisAsmCallbacks();
    const uint64_t start = SynchronisedStart(Decoder, Address);
    // The last readable byte of the forward window. Example: all 71 bytes readable gives Address +
    // 70.
    const uint64_t last = Address + memory.Read(Address, bytes, sizeof bytes) - 1;

    auto nameOf = [&Positions](uint64_t Target) { return NameOf(Positions, Target); };
    Decoder.Callbacks.OnCallName = nameOf;
    Decoder.Callbacks.OnJumpName = nameOf;
    Decoder.Callbacks.OnAddressName = nameOf;
    Decoder.Callbacks.OnStringLiteral = [&memory](uint64_t Value, int Size) {
        return StringLiteral(memory, Value, Size);
    };

    std::vector<std::string> lines;
    size_t keepFrom = 0;
    std::string routine;
    uint32_t line = 0;
    size_t after = 0;
    for (uint64_t at = start; at <= last;) {
        std::string text;
        const uint32_t size = Decoder.DisassembleInstruction(at, text);
        // An instruction reaching past the window is not shown.
        if (size == 0 || at + size - 1 > last) {
            break;
        }
        TSourcePosition position;
        const bool known = Positions.GetSourceInfo(at, position);
        const std::string name = known ? RoutineText(position) : "";
        if (name != routine) {
            routine = name;
            line = 0;
            if (!name.empty()) {
                // Remembers the last header at or before the exception address; everything before
                // it is erased at the end.
                if (at <= Address) {
                    keepFrom = lines.size();
                }
                lines.push_back(";");
                lines.push_back("; " + name);
                lines.push_back("; " + std::string(name.size(), '-'));
            }
        }
        std::string entry = disasm_text::Hex(at, Decoder.AddressDigits()) + "  " + text;
        if (at == Address) {
            AddComment(entry, "<-- EXCEPTION");
        }
        // Line resets to 0 on each routine change, so the first instruction of a routine with a
        // known line always gets its Line comment.
        if (known && position.Line != 0 && position.Line != line) {
            line = position.Line;
            AddComment(entry, "Line=" + std::to_string(position.Line) +
                                  " - Offset=" + std::to_string(position.LineOffset));
        }
        lines.push_back(entry);
        // Only instructions past Address are counted or checked for the mark, because of the short
        // circuit.
        if (at > Address && (++after == kInstructionsAround || Decoder.Marked())) {
            break;
        }
        at += size;
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    // Drops the leading empty ';' separator so the dump starts with the routine name.
    if (!lines.empty() && lines.front() == ";") {
        lines.erase(lines.begin());
    }
    AlignComments(lines);
    std::string dump;
    for (const std::string& text : lines) {
        dump += (dump.empty() ? "" : "\r\n") + text;
    }
    return dump;
}

}  // namespace zivovaduv
