#include "tools/debugdata/dwarf_model.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "exception/base/debugdata/demangle.h"
#include "exception/base/debugdata/frame_set_up.h"
#include "exception/base/debugdata/qualified_name.h"
#include "tools/debugdata/code_bytes.h"
#include "tools/debugdata/function_symbols.h"

namespace zivovaduv {

namespace {

std::string BaseName(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// A piece of code that one routine covers, at its nesting depth (inlined code lies deeper
// than the routine it was inlined into).
struct TInterval {
    Dwarf_Addr Start;
    Dwarf_Addr End;
    int Depth;
    std::uint32_t Routine;
};

// A routine as the DWARF data (or the symbol table) give it, before it is named for storage.
struct TDwarfRoutine {
    TStoredRoutine Record;
    std::string Name;
    bool FixedName = false;  // a linkage name, or a symbol's own name
    Dwarf_Addr FirstRangeStart = 0;
    // Inlined code: the found routine it was inlined into.
    std::optional<std::uint32_t> Caller;
};

class TModelBuilder {
  public:
    TModelBuilder(Dwarf* dwarf, const TFunctionSymbols& symbols, const TCodeBytes& code)
        : dwarf_(dwarf), symbols_(symbols), code_(code) {}

    TStoredDebugModel Build() {
        Dwarf_Off offset = 0;
        Dwarf_Off next = 0;
        std::size_t headerSize = 0;
        while (dwarf_nextcu(dwarf_, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
            Dwarf_Die unit;
            if (dwarf_offdie(dwarf_, offset + headerSize, &unit) != nullptr) {
                ReadLines(&unit);
                WalkChildren(&unit, 0, 0, std::nullopt);
            }
            offset = next;
        }
        SettleFirstLines();
        StoreFramelessFirstLines();
        AddSymbols();
        FinishLines();
        FinishRanges();
        return std::move(model_);
    }

  private:
    std::uint32_t Unit(const std::string& name) {
        const auto [found, added] =
            units_.emplace(name, static_cast<std::uint32_t>(model_.Units.size()));
        if (added) {
            model_.Units.push_back(name);
        }
        return found->second;
    }

    void ReadLines(Dwarf_Die* unit) {
        Dwarf_Lines* lines = nullptr;
        std::size_t count = 0;
        if (dwarf_getsrclines(unit, &lines, &count) != 0) {
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Dwarf_Line* line = dwarf_onesrcline(lines, i);
            Dwarf_Addr address = 0;
            int number = 0;
            bool end = false;
            if (line == nullptr || dwarf_lineaddr(line, &address) != 0 ||
                dwarf_lineno(line, &number) != 0 || dwarf_lineendsequence(line, &end) != 0) {
                continue;
            }
            const char* file = dwarf_linesrc(line, nullptr, nullptr);
            rows_.push_back(
                {end, TStoredLine{address, end ? 0u : static_cast<std::uint32_t>(number),
                                  end ? 0u : Unit(BaseName(file))}});
        }
    }

    // Rows sorted by address; where rows share an address the last one stands.
    void FinishLines() {
        std::stable_sort(rows_.begin(), rows_.end(), [](const TRow& a, const TRow& b) {
            if (a.Line.Address != b.Line.Address) {
                return a.Line.Address < b.Line.Address;
            }
            return a.End && !b.End;
        });
        for (const TRow& row : rows_) {
            // libdw puts a sequence's end before a row at the same address; that row starts a
            // new sequence only where a routine starts, else it is the empty last row of the
            // ended sequence and covers no code.
            const bool afterEnd = !model_.Lines.empty() &&
                                  model_.Lines.back().Address == row.Line.Address &&
                                  model_.Lines.back().Line == 0;
            if (!row.End && afterEnd && !routineStarts_.contains(row.Line.Address)) {
                continue;
            }
            if (!model_.Lines.empty() && model_.Lines.back().Address == row.Line.Address) {
                model_.Lines.back() = row.Line;
            } else {
                model_.Lines.push_back(row.Line);
            }
        }
    }

    // ScopeLine: the declaration line of the nearest scope around the children that has one;
    // Routine: the found routine whose code holds theirs.
    void WalkChildren(Dwarf_Die* parent, int depth, std::uint32_t scopeLine,
                      std::optional<std::uint32_t> routine) {
        Dwarf_Die child;
        if (dwarf_child(parent, &child) != 0) {
            return;
        }
        do {
            const int tag = dwarf_tag(&child);
            const std::uint32_t line = DeclarationLine(&child);
            if (tag == DW_TAG_subprogram && line == 0 && scopeLine != 0) {
                scopeLines_.emplace(dwarf_dieoffset(&child), scopeLine);
            }
            const std::uint32_t inner = line != 0 ? line : scopeLine;
            if (tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine) {
                const std::optional<std::uint32_t> added = AddRoutine(
                    &child, depth, tag == DW_TAG_inlined_subroutine ? routine : std::nullopt);
                WalkChildren(&child, added ? depth + 1 : depth, inner, added ? added : routine);
            } else if (dwarf_haschildren(&child) > 0) {
                WalkChildren(&child, depth, inner, routine);
            }
        } while (dwarf_siblingof(&child, &child) == 0);
    }

    static std::uint32_t DeclarationLine(Dwarf_Die* die) {
        int line = 0;
        return dwarf_decl_line(die, &line) == 0 && line > 0 ? static_cast<std::uint32_t>(line) : 0;
    }

    // The declaration that an instance of a routine's code stands for.
    static Dwarf_Off DeclarationOffset(Dwarf_Die* die) {
        Dwarf_Die declaration = *die;
        for (int step = 0; step < 8; ++step) {
            Dwarf_Attribute attribute;
            if ((dwarf_attr(&declaration, DW_AT_abstract_origin, &attribute) == nullptr &&
                 dwarf_attr(&declaration, DW_AT_specification, &attribute) == nullptr) ||
                dwarf_formref_die(&attribute, &declaration) == nullptr) {
                break;
            }
        }
        return dwarf_dieoffset(&declaration);
    }

    // A routine starts at the line of its declaration. A lambda's call operator has none of
    // its own: it starts where the lambda's closure type is declared, as any routine without
    // a line starts at the line of the nearest scope around its declaration that has one.
    void SettleFirstLines() {
        for (const auto& [routine, declaration] : withoutLine_) {
            const auto scope = scopeLines_.find(declaration);
            if (scope != scopeLines_.end()) {
                found_[routine].Record.FirstLine = scope->second;
            }
        }
        withoutLine_.clear();
        scopeLines_.clear();
    }

    // The source file an inlined routine's call stands in.
    std::uint32_t CallUnit(Dwarf_Die* die) {
        Dwarf_Attribute attribute;
        Dwarf_Word file = 0;
        Dwarf_Die unit;
        Dwarf_Files* files = nullptr;
        std::size_t count = 0;
        if (dwarf_attr(die, DW_AT_call_file, &attribute) == nullptr ||
            dwarf_formudata(&attribute, &file) != 0 ||
            dwarf_diecu(die, &unit, nullptr, nullptr) == nullptr ||
            dwarf_getsrcfiles(&unit, &files, &count) != 0 || file >= count) {
            return Unit(std::string());
        }
        return Unit(BaseName(dwarf_filesrc(files, file, nullptr, nullptr)));
    }

    static std::uint32_t CallLine(Dwarf_Die* die) {
        Dwarf_Attribute attribute;
        Dwarf_Word line = 0;
        return dwarf_attr(die, DW_AT_call_line, &attribute) != nullptr &&
                       dwarf_formudata(&attribute, &line) == 0 && line <= UINT32_MAX
                   ? static_cast<std::uint32_t>(line)
                   : 0;
    }

    // The lookup counts the first line of a routine that sets up no frame as one less, so
    // such a routine's declaration line is stored one more: every routine's line offset then
    // counts from the line it is declared on.
    void StoreFramelessFirstLines() {
        for (TDwarfRoutine& routine : found_) {
            const auto code = code_.At(routine.Record.Start);
            if (routine.Record.FirstLine != 0 && (!code || !CodeSetsUpFrame(*code))) {
                ++routine.Record.FirstLine;
            }
        }
    }

    // Records a routine that has code, inlined into Caller when one is given; its found
    // index, or none for declarations and abstract instances.
    std::optional<std::uint32_t> AddRoutine(Dwarf_Die* die, int depth,
                                            std::optional<std::uint32_t> caller) {
        std::vector<std::pair<Dwarf_Addr, Dwarf_Addr>> pieces;
        Dwarf_Addr base = 0;
        Dwarf_Addr start = 0;
        Dwarf_Addr end = 0;
        for (ptrdiff_t offset = 0; (offset = dwarf_ranges(die, offset, &base, &start, &end)) > 0;) {
            if (end > start) {
                pieces.emplace_back(start, end);
            }
        }
        if (pieces.empty()) {
            return std::nullopt;
        }
        TDwarfRoutine routine;
        if (caller) {
            routine.Caller = caller;
            routine.Record.CallLine = CallLine(die);
            routine.Record.CallUnit = CallUnit(die);
        }
        routine.Record.FirstLine = DeclarationLine(die);
        if (routine.Record.FirstLine == 0) {
            withoutLine_.emplace_back(static_cast<std::uint32_t>(found_.size()),
                                      DeclarationOffset(die));
        }
        routine.Record.Unit = Unit(BaseName(dwarf_decl_file(die)));
        routine.Record.Start = EntryAddress(die, pieces.front().first);
        routine.Name = RoutineName(die, routine.FixedName);
        routine.FirstRangeStart = pieces.front().first;
        return AddPieces(std::move(routine), pieces, depth);
    }

    // Code that only the symbol table names (no DWARF routine covers it) lies below every
    // routine, and belongs to the nearest symbol before it, as addr2line answers it.
    void AddSymbols() {
        const auto& all = symbols_.All();
        for (auto symbol = all.begin(); symbol != all.end(); ++symbol) {
            const auto next = std::next(symbol);
            const Dwarf_Addr end = next != all.end() ? next->first : symbol->second.first;
            TDwarfRoutine routine;
            routine.Record.Start = symbol->first;
            routine.Record.Unit = Unit(std::string());
            routine.Name = DemangleSymbol(symbol->second.second.c_str());
            routine.FixedName = true;
            AddPieces(std::move(routine), {{symbol->first, std::max(end, symbol->second.first)}},
                      -1);
        }
    }

    std::uint32_t AddPieces(TDwarfRoutine routine,
                            const std::vector<std::pair<Dwarf_Addr, Dwarf_Addr>>& pieces,
                            int depth) {
        const auto index = static_cast<std::uint32_t>(found_.size());
        found_.push_back(std::move(routine));
        for (const auto& [low, high] : pieces) {
            intervals_.push_back({low, high, depth, index});
            if (depth >= 0) {
                routineStarts_.insert(low);
            }
        }
        return index;
    }

    // The stored routine of a found routine whose code starts (lowest) at an address. A
    // routine known by its linkage name keeps it. Any other takes, like addr2line, the name
    // of the function symbol that holds its lowest code when that symbol starts where the
    // routine's first range starts (a compiler-made copy, "[clone .constprop.0]"), else its
    // DWARF name. The routine that inlined code was inlined into is stored with it, also when
    // no code of its own is left outside the inlined code.
    std::uint32_t StoredRoutine(std::uint32_t found, Dwarf_Addr lowest) {
        if (stored_[found] != kNotStored) {
            return stored_[found];
        }
        std::optional<std::uint32_t> caller;
        if (const auto inlinedInto = found_[found].Caller) {
            caller = StoredRoutine(*inlinedInto, found_[*inlinedInto].FirstRangeStart);
        }
        const TDwarfRoutine& routine = found_[found];
        std::string name = routine.Name;
        if (!routine.FixedName) {
            if (const auto symbol = symbols_.At(lowest);
                symbol && symbol->first == routine.FirstRangeStart) {
                name = DemangleSymbol(symbol->second.c_str());
            }
        }
        TStoredRoutine record = routine.Record;
        const TQualifiedName split = SplitQualifiedName(name);
        record.ClassName = split.ClassName;
        record.ProcName = split.ProcName;
        record.Caller = caller;
        stored_[found] = static_cast<std::uint32_t>(model_.Routines.size());
        model_.Routines.push_back(std::move(record));
        return stored_[found];
    }

    // Where the routine is entered: its entry or low address, else its first range (the
    // compiler lists the hot part first; a split-off cold part may lie lower).
    static Dwarf_Addr EntryAddress(Dwarf_Die* die, Dwarf_Addr firstRange) {
        Dwarf_Attribute attribute;
        Dwarf_Addr address = 0;
        if (dwarf_attr(die, DW_AT_entry_pc, &attribute) != nullptr &&
            dwarf_entrypc(die, &address) == 0) {
            return address;
        }
        return dwarf_lowpc(die, &address) == 0 ? address : firstRange;
    }

    std::string RoutineName(Dwarf_Die* die, bool& linkageName) {
        Dwarf_Attribute attribute;
        for (const int name : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name}) {
            if (dwarf_attr_integrate(die, name, &attribute) != nullptr) {
                if (const char* text = dwarf_formstring(&attribute)) {
                    linkageName = true;
                    return DemangleSymbol(text);
                }
            }
        }
        if (dwarf_attr_integrate(die, DW_AT_name, &attribute) != nullptr) {
            if (const char* text = dwarf_formstring(&attribute)) {
                return text;
            }
        }
        return std::string();
    }

    // Paints every piece of code with the deepest routine that covers it.
    void FinishRanges() {
        std::vector<std::pair<Dwarf_Addr, std::size_t>> starts;
        std::vector<std::pair<Dwarf_Addr, std::size_t>> ends;
        for (std::size_t i = 0; i < intervals_.size(); ++i) {
            starts.emplace_back(intervals_[i].Start, i);
            ends.emplace_back(intervals_[i].End, i);
        }
        std::sort(starts.begin(), starts.end());
        std::sort(ends.begin(), ends.end());
        std::set<std::pair<int, std::size_t>> open;
        struct TSegment {
            Dwarf_Addr Start;
            Dwarf_Addr End;
            std::uint32_t Routine;
        };
        std::vector<TSegment> segments;
        std::size_t s = 0;
        std::size_t e = 0;
        while (s < starts.size() || e < ends.size()) {
            const Dwarf_Addr at = s < starts.size() && starts[s].first <= ends[e].first
                                      ? starts[s].first
                                      : ends[e].first;
            while (e < ends.size() && ends[e].first == at) {
                open.erase({intervals_[ends[e].second].Depth, ends[e].second});
                ++e;
            }
            while (s < starts.size() && starts[s].first == at) {
                open.insert({intervals_[starts[s].second].Depth, starts[s].second});
                ++s;
            }
            if (open.empty()) {
                continue;
            }
            const Dwarf_Addr next =
                std::min(s < starts.size() ? starts[s].first : ends[e].first, ends[e].first);
            segments.push_back({at, next, intervals_[open.rbegin()->second].Routine});
        }
        stored_.assign(found_.size(), kNotStored);
        for (const TSegment& segment : segments) {
            Append(segment.Start, segment.End, StoredRoutine(segment.Routine, segment.Start));
        }
    }

    void Append(Dwarf_Addr start, Dwarf_Addr end, std::uint32_t routine) {
        auto& ranges = model_.Ranges;
        if (!ranges.empty() && ranges.back().Routine == routine &&
            ranges.back().Start + ranges.back().Size == start &&
            end - ranges.back().Start <= UINT32_MAX) {
            ranges.back().Size = static_cast<std::uint32_t>(end - ranges.back().Start);
            return;
        }
        if (end - start > UINT32_MAX) {
            throw std::runtime_error("a routine spans more than 4 GB");
        }
        ranges.push_back({start, static_cast<std::uint32_t>(end - start), routine});
    }

    struct TRow {
        bool End;
        TStoredLine Line;
    };

    Dwarf* dwarf_;
    const TFunctionSymbols& symbols_;
    const TCodeBytes& code_;
    TStoredDebugModel model_;
    std::unordered_map<std::string, std::uint32_t> units_;
    std::vector<TRow> rows_;
    std::vector<TInterval> intervals_;
    std::set<Dwarf_Addr> routineStarts_;
    std::vector<TDwarfRoutine> found_;
    // Routines whose declaration gives no line (their index in found_, their declaration),
    // and the line of the scope around each declaration without a line of its own.
    std::vector<std::pair<std::uint32_t, Dwarf_Off>> withoutLine_;
    std::unordered_map<Dwarf_Off, std::uint32_t> scopeLines_;
    static constexpr std::uint32_t kNotStored = UINT32_MAX;
    std::vector<std::uint32_t> stored_;
};

}  // namespace

TStoredDebugModel ReadDwarfModel(const std::string& fileName) {
    const int descriptor = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("cannot open " + fileName);
    }
    Dwarf* dwarf = dwarf_begin(descriptor, DWARF_C_READ);
    if (dwarf == nullptr) {
        close(descriptor);
        throw std::runtime_error(fileName + " carries no DWARF data");
    }
    TStoredDebugModel model;
    try {
        const TFunctionSymbols symbols(dwarf_getelf(dwarf));
        const TCodeBytes code(dwarf_getelf(dwarf));
        model = TModelBuilder(dwarf, symbols, code).Build();
    } catch (...) {
        dwarf_end(dwarf);
        close(descriptor);
        throw;
    }
    dwarf_end(dwarf);
    close(descriptor);
    return model;
}

}  // namespace zivovaduv
