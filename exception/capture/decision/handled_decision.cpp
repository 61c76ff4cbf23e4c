#include "exception/capture/decision/handled_decision.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "exception/capture/decision/eh_data.h"
#include "exception/capture/hooks/cxa_exception.h"
#include "exception/capture/stack/stack_walker.h"

namespace zivovaduv {

namespace {

std::atomic<std::uintptr_t> startWrapperEntry{0};

// Code ranges of the unwinder, of the C++ run time and of the module whose __cxa_throw the
// program calls (the run time's own, or a memory checker's wrapper of it); frames inside them
// between the hook and the program (the throw routines) are not the raising code.
struct TCodeRange {
    std::uintptr_t Low = 0;
    std::uintptr_t High = 0;
};
TCodeRange runtimeRanges[3];

// The executable segment of the module that holds Address.
void FindModuleTextRange(const void* address, TCodeRange& range) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) {
        return;
    }
    struct TSearch {
        std::uintptr_t Base;
        TCodeRange* Range;
    } search{reinterpret_cast<std::uintptr_t>(info.dli_fbase), &range};
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* data) {
            auto* wanted = static_cast<TSearch*>(data);
            std::uintptr_t low = UINTPTR_MAX;
            for (int i = 0; i < module->dlpi_phnum; ++i) {
                if (module->dlpi_phdr[i].p_type == PT_LOAD) {
                    low = std::min<std::uintptr_t>(
                        low, module->dlpi_addr + module->dlpi_phdr[i].p_vaddr);
                }
            }
            if ((low & ~std::uintptr_t{0xFFF}) != wanted->Base) {
                return 0;
            }
            for (int i = 0; i < module->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = module->dlpi_phdr[i];
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
                    wanted->Range->Low = module->dlpi_addr + header.p_vaddr;
                    wanted->Range->High = wanted->Range->Low + header.p_memsz;
                }
            }
            return 1;
        },
        &search);
}

void FindRuntimeRanges() {
    static std::once_flag once;
    std::call_once(once, [] {
        FindModuleTextRange(reinterpret_cast<const void*>(&_Unwind_Backtrace), runtimeRanges[0]);
        FindModuleTextRange(reinterpret_cast<const void*>(&abi::__cxa_allocate_exception),
                            runtimeRanges[1]);
        FindModuleTextRange(reinterpret_cast<const void*>(&abi::__cxa_throw), runtimeRanges[2]);
    });
}

bool InRuntime(std::uintptr_t pc) {
    for (const TCodeRange& range : runtimeRanges) {
        if (pc >= range.Low && pc < range.High) {
            return true;
        }
    }
    return false;
}

// A handled raise as its walk found it: every frame from the first past the hook to the
// handling frame, and what the walk made of them.
constexpr std::size_t kPathFrames = kSnapshotFrames + 16;

struct TRaisePath {
    bool Valid = false;
    const std::type_info* Type = nullptr;
    std::uintptr_t HookEntry = 0;
    std::uintptr_t HookFrame = 0;
    std::uintptr_t HookReturn = 0;
    bool FrameworkThread = false;
    // Frames of the path; the snapshot is the last SnapshotCount of them.
    std::size_t Count = 0;
    std::size_t SnapshotCount = 0;
    std::uintptr_t ProgramCounters[kPathFrames] = {};
    std::uintptr_t FrameAddresses[kPathFrames] = {};
    TRaiseWalkResult Result;
};

// The thread's last handled raise, and the path the current walk records.
constinit thread_local TRaisePath lastPath;
constinit thread_local TRaisePath walkedPath;

struct TWalkState {
    const TRaiseWalk* Walk;
    TRaiseSnapshot* Snapshot;
    TRaiseWalkResult* Result;
    bool FrameworkThread;
    std::uintptr_t StartWrapper;
    TRaisePath* Path;
    // A frame the path cannot be told again by its return addresses: a signal frame.
    bool PathBroken = false;
    bool PastHook = false;
    bool RaiserFound = false;
    bool Decided = false;
    // A catch-all met first in a framework thread: it is the thread procedure's when the next
    // frame out is the start wrapper.
    bool PendingThreadProcedure = false;
};

void CountHandler(TWalkState& state, THandlerKind kind) {
    THandledDecision& decision = state.Result->Decision;
    if (decision.Count == 0) {
        decision.FirstKind = kind;
        decision.HandlerDepth =
            state.Snapshot->Count > 0 ? static_cast<int>(state.Snapshot->Count) - 1 : 0;
    }
    ++decision.Count;
    decision.Handled = true;
}

void AskFrame(TWalkState& state, _Unwind_Context* context, std::uintptr_t lookup) {
    if (_Unwind_GetLanguageSpecificData(context) == 0) {
        return;
    }
    const TPersonalityRoutine personality = FindPersonality(lookup);
    if (personality == nullptr) {
        return;
    }
    _Unwind_Exception* exception = state.Walk->Exception;
    if (personality(1, _UA_SEARCH_PHASE, exception->exception_class, exception, context) !=
        _URC_HANDLER_FOUND) {
        return;
    }
    THandlerKind kind = THandlerKind::CatchAll;
    if (IsCxxException(exception)) {
        const TCxaExceptionHeader* header = HeaderOf(exception);
        if (header->HandlerSwitchValue <= 0) {
            // No clause: the run time terminates here (noexcept, a throwing destructor) or
            // the exception breaks a dynamic throw list. Nothing further out is reached.
            state.Decided = true;
            return;
        }
        kind = IsCatchAllFilter(header->LanguageSpecificData, header->HandlerSwitchValue)
                   ? THandlerKind::CatchAll
                   : THandlerKind::Typed;
    }
    if (kind == THandlerKind::CatchAll && state.FrameworkThread &&
        state.Result->Decision.Count == 0) {
        state.PendingThreadProcedure = true;
        return;
    }
    CountHandler(state, kind);
}

_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* data) {
    auto& state = *static_cast<TWalkState*>(data);
    const std::uintptr_t regionStart = _Unwind_GetRegionStart(context);
    if (!state.PastHook) {
        state.PastHook = regionStart == state.Walk->HookEntry;
        return _URC_NO_REASON;
    }
    if (state.Result->FrameHead == 0) {
        state.Result->FrameHead = _Unwind_GetCFA(context);
    }
    int beforeInstruction = 0;
    const std::uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    const std::uintptr_t lookup = beforeInstruction ? pc : pc - 1;
    TRaisePath& path = *state.Path;
    if (beforeInstruction != 0) {
        state.PathBroken = true;
    } else if (!state.PathBroken && path.Count < kPathFrames) {
        path.ProgramCounters[path.Count] = pc;
        path.FrameAddresses[path.Count] = _Unwind_GetCFA(context);
        ++path.Count;
    }
    if (state.PendingThreadProcedure) {
        state.PendingThreadProcedure = false;
        if (regionStart != 0 && regionStart == state.StartWrapper) {
            state.Result->Decision.ResultCode = kResultFrameworkThread;
            state.Decided = true;
        } else {
            CountHandler(state, THandlerKind::CatchAll);
        }
    }
    TRaiseWalkResult& result = *state.Result;
    const std::uintptr_t fault = state.Walk->FaultAddress;
    if (!state.RaiserFound && (fault != 0 ? lookup == fault : !InRuntime(pc))) {
        state.RaiserFound = true;
        result.Address = fault != 0 ? fault : pc;
        result.AddressIsReturn = fault == 0;
        result.RaiserFrame = _Unwind_GetCFA(context);
        if (!state.Decided &&
            DecisionCache().FindDecision(ThrownType(ThrownObject(state.Walk->Exception)),
                                         result.Address, result.FrameHead, result.Decision)) {
            result.FromCache = true;
            state.Decided = true;
        }
    }
    TRaiseSnapshot& snapshot = *state.Snapshot;
    const THandledDecision& decision = result.Decision;
    const bool pastHandler =
        decision.Handled && static_cast<int>(snapshot.Count) > decision.HandlerDepth;
    if (pastHandler && result.FromCache) {
        return _URC_END_OF_STACK;
    }
    if (state.RaiserFound && !pastHandler && snapshot.Count < kSnapshotFrames) {
        snapshot.ProgramCounters[snapshot.Count] = snapshot.Count == 0 && fault != 0 ? fault : pc;
        snapshot.FrameAddresses[snapshot.Count] = _Unwind_GetCFA(context);
        ++snapshot.Count;
    }
    if (!state.Decided) {
        AskFrame(state, context, lookup);
    }
    return _URC_NO_REASON;
}

bool SameEntry(const TRaisePath& path, const TRaiseWalk& walk, const std::type_info* type,
               bool frameworkThread) {
    return path.Valid && path.Type == type && path.HookEntry == walk.HookEntry &&
           path.HookFrame == walk.HookFrame && path.HookReturn == walk.HookReturn &&
           path.FrameworkThread == frameworkThread && walk.FaultAddress == 0;
}

// The thread's last handled raise, when this raise repeats it. Each frame of the path is
// recorded with the return address into it and the frame address of the call it made, right
// above which that return address is saved: entering the hook at the same frame, the first
// frame's call is where it was, and while every saved return address is the recorded one,
// each frame is the same code at the same depth, so the next call is where it was too. Those
// addresses lay on the stack the last raise ran on, between the hook's frame and the handler's.
// That stack may be gone since (a coroutine's or a fiber's the program freed), so only words of
// this thread's own stack from the hook's frame up, which are surely mapped, are read; a path
// with a word anywhere else is walked afresh.
bool RepeatsLastPath(const TRaiseWalk& walk, const std::type_info* type,
                     const TThreadRaiseState& thread, TRaiseSnapshot& snapshot,
                     TRaiseWalkResult& result) {
    const TRaisePath& path = lastPath;
    if (!SameEntry(path, walk, type, thread.FrameworkThread)) {
        return false;
    }
    const std::uintptr_t low = walk.HookFrame;
    const std::uintptr_t high = thread.StackHigh;
    if (low < thread.StackLow || low >= high) {
        return false;
    }
    for (std::size_t i = 0; i < path.Count; ++i) {
        const std::uintptr_t saved = path.FrameAddresses[i] - sizeof(std::uintptr_t);
        if (saved < low || saved > high - sizeof(std::uintptr_t) ||
            *reinterpret_cast<const std::uintptr_t*>(saved) != path.ProgramCounters[i]) {
            return false;
        }
    }
    const std::size_t first = path.Count - path.SnapshotCount;
    std::copy_n(path.ProgramCounters + first, path.SnapshotCount, snapshot.ProgramCounters);
    std::copy_n(path.FrameAddresses + first, path.SnapshotCount, snapshot.FrameAddresses);
    snapshot.Count = path.SnapshotCount;
    result = path.Result;
    return true;
}

// A thread the library did not start has no bounds recorded; a repeat needs them.
void LearnStackBounds(TThreadRaiseState& thread) {
    if (thread.StackHigh != 0) {
        return;
    }
    if (const auto bounds = CurrentThreadStackBounds()) {
        thread.StackLow = bounds->Low;
        thread.StackHigh = bounds->High;
    }
}

// Kept when the walk saw every frame to the handling one, and the snapshot ends there.
void RememberPath(const TWalkState& state, const TRaiseWalk& walk, const std::type_info* type) {
    TRaisePath& path = *state.Path;
    const TRaiseWalkResult& result = *state.Result;
    const TRaiseSnapshot& snapshot = *state.Snapshot;
    const bool complete = !state.PathBroken && walk.FaultAddress == 0 && state.RaiserFound &&
                          result.Decision.Handled &&
                          static_cast<int>(snapshot.Count) == result.Decision.HandlerDepth + 1;
    if (!complete) {
        lastPath.Valid = false;
        return;
    }
    // Only the frames up to the handling one are the path.
    std::size_t handler = path.Count;
    while (handler > 0 &&
           path.FrameAddresses[handler - 1] != snapshot.FrameAddresses[snapshot.Count - 1]) {
        --handler;
    }
    if (handler < snapshot.Count) {
        lastPath.Valid = false;
        return;
    }
    path.Count = handler;
    path.SnapshotCount = snapshot.Count;
    path.Type = type;
    path.HookEntry = walk.HookEntry;
    path.HookFrame = walk.HookFrame;
    path.HookReturn = walk.HookReturn;
    path.FrameworkThread = state.FrameworkThread;
    path.Result = result;
    path.Valid = true;
    lastPath = path;
    LearnStackBounds(ThreadRaiseState());
}

}  // namespace

bool IsUnwinderAddress(std::uintptr_t address) {
    FindRuntimeRanges();
    return address >= runtimeRanges[0].Low && address < runtimeRanges[0].High;
}

void SetThreadStartWrapperEntry(std::uintptr_t entry) noexcept {
    startWrapperEntry.store(entry, std::memory_order_relaxed);
}

TRaiseWalkResult IsExceptionHandled(const TRaiseWalk& walk, TRaiseSnapshot& snapshot) {
    FindRuntimeRanges();
    TRaiseWalkResult result;
    const std::type_info* type = ThrownType(ThrownObject(walk.Exception));
    const TThreadRaiseState& thread = ThreadRaiseState();
    const bool frameworkThread = thread.FrameworkThread;
    if (RepeatsLastPath(walk, type, thread, snapshot, result)) {
        return result;
    }
    snapshot.Count = 0;
    walkedPath.Count = 0;
    TWalkState state{&walk,
                     &snapshot,
                     &result,
                     frameworkThread,
                     startWrapperEntry.load(std::memory_order_relaxed),
                     &walkedPath};
    _Unwind_Backtrace(VisitFrame, &state);
    if (state.PendingThreadProcedure) {
        CountHandler(state, THandlerKind::CatchAll);
    }
    if (state.RaiserFound && !result.FromCache) {
        DecisionCache().StoreDecision(type, result.Address, result.FrameHead, result.Decision);
    }
    RememberPath(state, walk, type);
    return result;
}

}  // namespace zivovaduv
