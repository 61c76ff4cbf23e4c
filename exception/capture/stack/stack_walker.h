#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "exception/capture/stack/stack_list.h"

namespace zivovaduv {

// Walk flags: bit N keeps the items of kind N. The processing walks with every kind.
inline constexpr std::uint8_t kWalkAllKinds = 31;

// The walk flags the options' StackOptions ask for: items with a line always, with a unit
// (bit 2) and with a routine only (bit 1) when asked.
std::uint8_t WalkFlagsFromStackOptions(std::uint8_t stackOptions);

// The calling thread's stack: its lowest address and one past its highest.
struct TStackBounds {
    std::uintptr_t Low = 0;
    std::uintptr_t High = 0;
};
std::optional<TStackBounds> CurrentThreadStackBounds();

// One stack walk. The stack lies in [StackPointer, StackTop) of this process: the thread's
// own stack, or a copy of it taken while the thread was stopped (the return addresses in it
// are the thread's either way).
struct TStackWalk {
    std::uintptr_t StartAddress = 0;  // the exception address
    bool AddStartAddress = false;     // list it first, as raised here
    const void* StackPointer = nullptr;
    const void* StackTop = nullptr;
    std::uint32_t ThreadID = 0;
    std::uint8_t Flags = kWalkAllKinds;
    bool DebugInfo = true;      // resolve each item to its source
    std::size_t FirstItem = 0;  // items found before this one are dropped
    std::size_t MaxCount = 0;   // 0: no limit
};

// Scans the stack for return addresses, conservatively: every 8-byte word, at most 102400
// bytes up from the stack pointer, that points into a module's code right after a call
// instruction becomes an item. An unreadable word ends the scan. With debug information
// the items this walk added are cleaned up after it (FilterStackList).
void GetStackList(TZivovaDuvStackList& list, const TStackWalk& walk);
std::unique_ptr<TZivovaDuvStackList> GetCallStack(const TStackWalk& walk);

}  // namespace zivovaduv
