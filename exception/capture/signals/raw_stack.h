#pragma once

#include <cstddef>
#include <cstdint>

// Code addresses and the modules that hold them, found without the loader's lock, the heap or
// the unwinder, for the signal path: the faulting thread may hold any of them. The modules
// are read from the loader's public list of loaded objects and their program headers, both
// through kernel reads, so a module unloaded meanwhile gives a miss, never a fault.
namespace zivovaduv {

inline constexpr std::size_t kRawStackFrames = 32;

struct TRawModule {
    const char* Name = nullptr;  // the loader's file name; the program as it was started
    std::uintptr_t Base = 0;     // the address its link-time addresses are relative to
};

// The module whose executable code holds Address; false when none does.
bool FindCodeModule(std::uintptr_t address, TRawModule& module) noexcept;

// The values on the stack from StackPointer up (at most ScanBytes, never past StackTop when it
// is known) that are return addresses: they point into a module's code just after a call
// instruction. At most Capacity, innermost first; gives how many were found.
std::size_t ScanReturnAddresses(std::uintptr_t stackPointer, std::uintptr_t stackTop,
                                std::uintptr_t* addresses, std::size_t capacity) noexcept;

}  // namespace zivovaduv
