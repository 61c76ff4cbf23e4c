#include <dlfcn.h>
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

// The leak a block stands for, when the program's own code allocated it.
std::optional<TLeak> ToLeak(const TLeakedBlock& block) {
    const std::vector<std::uintptr_t> sites = CallSites(block);
    std::size_t first = 0;
    while (first < sites.size() && ModuleOf(sites[first]).Name.starts_with(kStandardLibrary)) {
        ++first;
    }
    if (first == sites.size() || IsSuppressed(ModuleOf(sites[first]).Name)) {
        return std::nullopt;
    }
    TLeak leak;
    bool ownCode = false;
    for (std::size_t frame = first; frame < sites.size(); ++frame) {
        leak.Stack.push_back(sites[frame]);
        ownCode = ownCode || ModuleOf(sites[frame]).Base == ExecutableBase();
    }
    if (!ownCode) {
        return std::nullopt;
    }
    leak.ClassName = BlockClassName(block);
    leak.IsObject = leak.ClassName != "Data";
    leak.Size = block.Size;
    leak.Sequence = block.Sequence;
    return leak;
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
    const auto purgeCallStacks = [&] {
        for (const TLeakedBlock& block : blocks) {
            if (std::optional<TLeak> leak = ToLeak(block)) {
                leaks.push_back(std::move(*leak));
            }
        }
    };
    const auto countAllLeaks = [&] {
        leaks = GroupLeaks(std::move(leaks), LeakOptions(), SameRoutine);
    };
    const auto handleAnyLeak = [&] {
        if (!leaks.empty()) {
            DispatchCapturedReport(BuildLeakReport(leaks, static_cast<pid_t>(syscall(SYS_gettid))));
        }
    };
    if (RunLeakStep("RemoveExtraLeaks", removeExtraLeaks) &&
        RunLeakStep("PurgeCallStacks", purgeCallStacks) &&
        RunLeakStep("CountAllLeaks", countAllLeaks)) {
        RunLeakStep("HandleAnyLeak", handleAnyLeak);
    }
}

}  // namespace zivovaduv
