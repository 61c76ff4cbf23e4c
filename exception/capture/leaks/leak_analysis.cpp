#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include "exception/base/utils/class_names.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/base/utils/paths.h"
#include "exception/capture/leaks/leak_blocks.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/leaks/leak_report.h"
#include "exception/capture/leaks/leak_steps.h"
#include "exception/capture/stack/call_site.h"
#include "exception/capture/threads/thread_start.h"

// The unwinder's own lookup of the routine that holds a code address; it needs no symbols.
extern "C" {
struct dwarf_eh_bases {
    void* tbase;
    void* dbase;
    void* func;
};
const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases);
}

namespace zivovaduv {

namespace {

// Libraries whose blocks outlive the program's own code by design: the C library's stream
// buffers, the toolkit's caches and plugins, and what these load. A block whose allocating
// code lies in one of them is no leak of the program.
constexpr std::array<std::string_view, 36> kSuppressedModules = {
    "libc.so",        "libm.so",        "ld-linux",
    "libgcc_s",       "libQt6",         "libq",
    "libglib-2.0",    "libgobject-2.0", "libgio-2.0",
    "libgmodule-2.0", "libgthread-2.0", "libfontconfig",
    "libfreetype",    "libharfbuzz",    "libpng16",
    "libz.so",        "libicu",         "libpcre2",
    "libdbus-1",      "libX11",         "libxcb",
    "libxkbcommon",   "libGL",          "libEGL",
    "libGLX",         "libGLdispatch",  "libsystemd",
    "libzstd",        "libbrotli",      "libexpat",
    "libgraphite2",   "libmd4c",        "libdouble-conversion",
    "libb2",          "libfbclient",    "libXfixes",
};

// The C++ library allocates on behalf of its caller (strings, streams): its frames are
// stepped over to find the code that wanted the block.
constexpr std::string_view kStandardLibrary = "libstdc++";

struct TCodeModule {
    const void* Base = nullptr;
    std::string_view Name;
};

TCodeModule ModuleOf(std::uintptr_t address) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(address), &info) == 0) {
        return {};
    }
    std::string_view name = info.dli_fname != nullptr ? info.dli_fname : "";
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    return {info.dli_fbase, name};
}

const void* ExecutableBase() {
    static const void* base = ModuleOf(reinterpret_cast<std::uintptr_t>(&ExecutableBase)).Base;
    return base;
}

bool IsSuppressed(std::string_view module) {
    for (const std::string_view prefix : kSuppressedModules) {
        if (module.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

const void* VTableOf(const void* object) {
    const void* table = nullptr;
    SafeRead(object, &table, sizeof table);
    return table;
}

// Only objects whose type record is one of the C++ run time's class records count; raw
// data that merely looks like a pointer chain does not.
bool IsClassRecord(const std::type_info* type) {
    static const std::array<const void*, 3> records = {VTableOf(&typeid(std::exception)),
                                                       VTableOf(&typeid(std::runtime_error)),
                                                       VTableOf(&typeid(std::iostream))};
    const void* table = VTableOf(type);
    return table != nullptr && std::find(records.begin(), records.end(), table) != records.end();
}

std::string BlockClassName(const TLeakedBlock& block) {
    if (block.Kind == TBlockKind::Object) {
        const std::type_info* type = ObjectClass(block.Data);
        if (type != nullptr && IsClassRecord(type)) {
            return ClassName(*type);
        }
    }
    return "Data";
}

// The calls of a block's allocation: each return address turned into the address of the
// call instruction before it. An address with no call before it (a stale word the
// frame-pointer chain passed through) is left out.
std::vector<std::uintptr_t> CallSites(const TLeakedBlock& block) {
    std::vector<std::uintptr_t> sites;
    for (std::size_t frame = 0; frame < kLeakStackDepth && block.Stack[frame] != 0; ++frame) {
        const std::uintptr_t returnAddress = block.Stack[frame];
        std::array<std::uint8_t, 8> before{};
        if (!SafeRead(reinterpret_cast<const void*>(returnAddress - before.size()), before.data(),
                      before.size())) {
            continue;
        }
        if (const auto call = RecogniseCallSite(before)) {
            sites.push_back(returnAddress - call->Length);
        }
    }
    return sites;
}

// Who allocated a block: the program's own code, a library on the program's behalf (the
// program's code lies below the library's frames on its stack), or neither.
enum class TAllocator { Program, LibraryForProgram, Other };

struct TClassifiedBlock {
    TAllocator Allocator = TAllocator::Other;
    TLeak Leak;
};

TClassifiedBlock Classify(const TLeakedBlock& block) {
    const std::vector<std::uintptr_t> sites = CallSites(block);
    std::size_t first = 0;
    while (first < sites.size() && ModuleOf(sites[first]).Name.starts_with(kStandardLibrary)) {
        ++first;
    }
    std::size_t own = first;
    while (own < sites.size() && ModuleOf(sites[own]).Base != ExecutableBase()) {
        ++own;
    }
    TClassifiedBlock classified;
    if (own == sites.size()) {
        return classified;
    }
    // Made inside a suppressed library: its stack starts at the program's call into it, so
    // that leaks of one line of the program group together.
    const bool library = IsSuppressed(ModuleOf(sites[first]).Name);
    classified.Allocator = library ? TAllocator::LibraryForProgram : TAllocator::Program;
    TLeak& leak = classified.Leak;
    leak.Stack.assign(sites.begin() + static_cast<std::ptrdiff_t>(library ? own : first),
                      sites.end());
    leak.ClassName = library ? "Data" : BlockClassName(block);
    leak.IsObject = leak.ClassName != "Data";
    leak.Size = block.Size;
    leak.Sequence = block.Sequence;
    return classified;
}

// Which of a set of blocks the words of some memory reach, directly or through the blocks
// reached, and from which memory each was reached first.
class TReach {
  public:
    explicit TReach(const std::vector<const TLeakedBlock*>& targets)
        : targets_(targets), reached_(targets.size(), false), source_(targets.size(), 0) {
        order_.resize(targets.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            order_[i] = i;
        }
        std::sort(order_.begin(), order_.end(),
                  [&](std::size_t a, std::size_t b) { return Start(a) < Start(b); });
    }

    // Source names the memory for ReachedFrom.
    void From(const void* data, std::size_t size, std::size_t source = 0) {
        current_ = source;
        Scan(data, size);
        while (!pending_.empty()) {
            const TLeakedBlock* block = pending_.back();
            pending_.pop_back();
            Scan(block->Data, block->Size);
        }
    }

    const std::vector<bool>& Reached() const { return reached_; }
    std::size_t ReachedFrom(std::size_t target) const { return source_[target]; }

  private:
    std::uintptr_t Start(std::size_t i) const {
        return reinterpret_cast<std::uintptr_t>(targets_[i]->Data);
    }

    void Scan(const void* data, std::size_t size) {
        constexpr std::size_t kChunk = 512;
        std::uintptr_t words[kChunk];
        const auto from = reinterpret_cast<std::uintptr_t>(data);
        for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= size;) {
            const std::size_t count = std::min(kChunk, (size - at) / sizeof(std::uintptr_t));
            if (!SafeRead(reinterpret_cast<const void*>(from + at), words,
                          count * sizeof(std::uintptr_t))) {
                return;
            }
            for (std::size_t i = 0; i < count; ++i) {
                Mark(words[i]);
            }
            at += count * sizeof(std::uintptr_t);
        }
    }

    // The block that starts last at or below the word, when the word lies inside it.
    void Mark(std::uintptr_t word) {
        const auto after =
            std::upper_bound(order_.begin(), order_.end(), word,
                             [&](std::uintptr_t value, std::size_t i) { return value < Start(i); });
        if (after == order_.begin()) {
            return;
        }
        const std::size_t found = *std::prev(after);
        if (!reached_[found] &&
            word - Start(found) < std::max<std::size_t>(targets_[found]->Size, 1)) {
            reached_[found] = true;
            source_[found] = current_;
            pending_.push_back(targets_[found]);
        }
    }

    const std::vector<const TLeakedBlock*>& targets_;
    std::vector<std::size_t> order_;
    std::vector<bool> reached_;
    std::vector<std::size_t> source_;
    std::size_t current_ = 0;
    std::vector<const TLeakedBlock*> pending_;
};

// The writable data of every loaded library: what a library keeps for the whole run hangs
// from its own variables.
// The program itself is listed first, without a name.
int ScanLibraryData(dl_phdr_info* info, std::size_t, void* reach) {
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) != 0) {
            static_cast<TReach*>(reach)->From(
                reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz);
        }
    }
    return 0;
}

// Of the blocks a library allocated for the program, those the program lost with its leaks:
// a leak of the program refers to them, directly or through one another (a leaked object's
// string, the strings of its list), and nothing else does. A library's block that its own
// variables or its other blocks still refer to is the library's, kept for the whole run (its
// caches, what it makes once), even where a leak of the program refers to it too. For each
// library block, the program leak it was lost with, if it was.
std::vector<std::optional<std::size_t>> LostWithProgramLeaks(
    const std::vector<const TLeakedBlock*>& programLeaks,
    const std::vector<const TLeakedBlock*>& libraryBlocks,
    const std::vector<TLeakedBlock>& allBlocks) {
    TReach held(libraryBlocks);
    for (std::size_t leak = 0; leak < programLeaks.size(); ++leak) {
        held.From(programLeaks[leak]->Data, programLeaks[leak]->Size, leak);
    }
    std::vector<const TLeakedBlock*> candidates;
    for (std::size_t i = 0; i < libraryBlocks.size(); ++i) {
        if (held.Reached()[i]) {
            candidates.push_back(libraryBlocks[i]);
        }
    }
    std::vector<std::optional<std::size_t>> lost(libraryBlocks.size());
    if (candidates.empty()) {
        return lost;
    }
    TReach kept(candidates);
    dl_iterate_phdr(ScanLibraryData, &kept);
    std::vector<const void*> inside;
    for (const TLeakedBlock* block : programLeaks) {
        inside.push_back(block->Data);
    }
    for (const TLeakedBlock* block : candidates) {
        inside.push_back(block->Data);
    }
    std::sort(inside.begin(), inside.end());
    for (const TLeakedBlock& block : allBlocks) {
        if (!std::binary_search(inside.begin(), inside.end(), block.Data)) {
            kept.From(block.Data, block.Size);
        }
    }
    for (std::size_t i = 0, candidate = 0; i < libraryBlocks.size(); ++i) {
        if (held.Reached()[i] && !kept.Reached()[candidate++]) {
            lost[i] = held.ReachedFrom(i);
        }
    }
    return lost;
}

// The leaks of the program among the blocks still allocated. A library's block lost with a
// leaked object is one of the blocks that object owns: with kLeakFoldOwnedBlocks it is
// counted in the object's size.
std::vector<TLeak> ProgramLeaks(const std::vector<TLeakedBlock>& blocks,
                                const std::vector<const void*>& started, std::uint8_t options) {
    std::vector<TLeak> leaks;
    std::vector<const TLeakedBlock*> programBlocks;
    std::vector<const TLeakedBlock*> libraryBlocks;
    std::vector<TLeak> libraryLeaks;
    for (const TLeakedBlock& block : blocks) {
        if (std::binary_search(started.begin(), started.end(), block.Data)) {
            continue;
        }
        TClassifiedBlock classified = Classify(block);
        if (classified.Allocator == TAllocator::Program) {
            programBlocks.push_back(&block);
            leaks.push_back(std::move(classified.Leak));
        } else if (classified.Allocator == TAllocator::LibraryForProgram) {
            libraryBlocks.push_back(&block);
            libraryLeaks.push_back(std::move(classified.Leak));
        }
    }
    const std::vector<std::optional<std::size_t>> lostWith =
        LostWithProgramLeaks(programBlocks, libraryBlocks, blocks);
    for (std::size_t i = 0; i < libraryLeaks.size(); ++i) {
        if (!lostWith[i]) {
            continue;
        }
        if (TLeak& holder = leaks[*lostWith[i]];
            holder.IsObject && (options & kLeakFoldOwnedBlocks) != 0) {
            holder.Size += libraryLeaks[i].Size;
        } else {
            leaks.push_back(std::move(libraryLeaks[i]));
        }
    }
    return leaks;
}

// Of two call instructions.
bool SameRoutine(std::uintptr_t a, std::uintptr_t b) {
    dwarf_eh_bases first{};
    dwarf_eh_bases second{};
    return _Unwind_Find_FDE(reinterpret_cast<void*>(a), &first) != nullptr &&
           _Unwind_Find_FDE(reinterpret_cast<void*>(b), &second) != nullptr &&
           first.func == second.func;
}

// The blocks that threads still running were started with (the C++ library's state of a
// detached thread among them): each thread frees its own when it ends, so none is a leak.
std::vector<const void*> LiveThreadStartBlocks() {
    std::vector<const void*> blocks = LiveThreadStartParameters();
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

}  // namespace

void LeakCatcherFinalise() noexcept {
    std::vector<TLeakedBlock> blocks;
    if (!RunLeakStep("PurgeInvalidLeaks", [&] { blocks = TakeLeakedBlocks(); })) {
        return;
    }
    // Ended through exit while main still ran (the toolkit does so when the display goes
    // away), the objects main's frames own were never destroyed: no leaks of the program.
    if (!MainReturned()) {
        return;
    }
    const auto removeExtraLeaks = [&] {
        const std::vector<const void*> started = LiveThreadStartBlocks();
        std::erase_if(blocks, [&](const TLeakedBlock& block) {
            return std::binary_search(started.begin(), started.end(), block.Data);
        });
    };
    std::vector<TLeak> leaks;
    const auto purgeCallStacks = [&] { leaks = ProgramLeaks(blocks, {}, LeakOptions()); };
    const auto countAllLeaks = [&] {
        leaks = GroupLeaks(std::move(leaks), LeakOptions(), SameRoutine);
    };
    const auto handleAnyLeak = [&] {
        if (!leaks.empty()) {
            DispatchCapturedReport(BuildLeakReport(leaks, static_cast<pid_t>(syscall(SYS_gettid))));
            // The exit handlers removed the temporary folder already; the report made it
            // again.
            RemoveTempFolder();
        }
    };
    if (RunLeakStep("RemoveExtraLeaks", removeExtraLeaks) &&
        RunLeakStep("PurgeCallStacks", purgeCallStacks) &&
        RunLeakStep("CountAllLeaks", countAllLeaks)) {
        RunLeakStep("HandleAnyLeak", handleAnyLeak);
    }
}

}  // namespace zivovaduv
