#pragma once

#include <unwind.h>

#include <cstdint>

#include "exception/capture/decision/decision_cache.h"
#include "exception/capture/hooks/raise_data.h"

// Whether a handler of the program will catch an exception that is being raised, asked
// before anything unwinds: the thread's frames are walked from the raise outwards and each
// frame's personality routine is asked, in search phase, whether it catches. A catch-all
// clause counts as kind 1, a class clause as kind 2; a noexcept boundary (the run time would
// terminate there) or the end of the stack means unhandled. The same walk takes the raise
// snapshot: to the end of the stack for an unhandled exception, to the handling frame for a
// handled one (the frames further out are still live when its handler runs).
namespace zivovaduv {

struct TRaiseWalk {
    _Unwind_Exception* Exception = nullptr;
    // Entry address of the raise hook that called; the frames inside it and below are the
    // library's own and are skipped.
    std::uintptr_t HookEntry = 0;
    // The faulting instruction when the exception stands for a hardware fault, else 0.
    std::uintptr_t FaultAddress = 0;
    // The hook's frame pointer and return address: with the entry, where the raise entered it.
    std::uintptr_t HookFrame = 0;
    std::uintptr_t HookReturn = 0;
};

struct TRaiseWalkResult {
    THandledDecision Decision;
    std::uintptr_t Address = 0;  // the raising code (0 when not found)
    bool AddressIsReturn = false;
    // The stack at the raise (frame address of the caller of the hook); with the address it
    // tells one raise from another, so a rethrow from a terminate handler is decided afresh.
    std::uintptr_t FrameHead = 0;
    std::uintptr_t RaiserFrame = 0;  // frame address of the raising code
    bool FromCache = false;
};

// Walks the calling thread's stack, fills Snapshot (its thread id is left to the caller) and
// decides. Call it only from inside the raise hook named by Walk.HookEntry. A handled raise
// that enters the hook where the thread's last handled raise did, and whose frames still
// return along the same calls up to the handler, is that raise again: its snapshot and
// decision are taken over without a walk.
TRaiseWalkResult IsExceptionHandled(const TRaiseWalk& walk, TRaiseSnapshot& snapshot);

// True for an address inside the unwinder itself: a raise hook called from there is the
// unwinder raising again on behalf of a rethrow the hooks have seen already.
bool IsUnwinderAddress(std::uintptr_t address);

// The start routine wrapper of traced threads; a catch-all clause of the frame it calls in
// a framework thread is the framework thread procedure's.
void SetThreadStartWrapperEntry(std::uintptr_t entry) noexcept;

}  // namespace zivovaduv
