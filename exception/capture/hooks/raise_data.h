#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

// What the raise hooks record about the last exception of each thread. It lives in
// thread-local storage of fixed size, so the fault handlers may read and write it too.
namespace zivovaduv {

inline constexpr std::size_t kSnapshotFrames = 128;

// The raising thread's stack at the raise, taken before anything unwinds: for each frame
// from the raising code outwards, its program counter (a return address, but for the
// faulting frame of a hardware fault) and its canonical frame address.
struct TRaiseSnapshot {
    pid_t ThreadID = 0;
    std::size_t Count = 0;
    std::uintptr_t ProgramCounters[kSnapshotFrames] = {};
    std::uintptr_t FrameAddresses[kSnapshotFrames] = {};
};

struct TRaiseData {
    void* Object = nullptr;                // the thrown object; null for a foreign exception
    const std::type_info* Type = nullptr;  // its type; null for a foreign exception
    std::uintptr_t Address = 0;            // where it was raised
    bool AddressIsReturn = false;          // Address is the return address of the raising call
    bool Rethrown = false;                 // raised again by a rethrow
    std::uintptr_t StackPointer = 0;       // frame address of the raising code
    TRaiseSnapshot Snapshot;
};

// A hardware fault the fault handler turned into an exception, waiting to be raised by the
// faulting thread once the handler has returned.
struct TPendingFault {
    int Signal = 0;
    int Code = 0;
    std::uintptr_t FaultAddress = 0;    // the address the instruction touched
    std::uintptr_t ProgramCounter = 0;  // the faulting instruction
    bool Write = false;
    // Sent by a process (kill, raise, abort), not raised by the processor: there is no fault
    // address, only the sender.
    bool Sent = false;
    pid_t Sender = 0;
};

struct TThreadRaiseState {
    TRaiseData Raise;
    // Set while this thread runs inside a raise hook; a raise meanwhile passes through
    // unreported.
    std::atomic<bool> InsideHook{false};
    // Set by the dispatcher while this thread's exception is processed.
    bool ProcessingBusy = false;
    // Set once an unhandled exception of this thread was handed on, so that the abort which
    // follows is not reported again.
    bool UnhandledDispatched = false;
    TPendingFault PendingFault;
    // Address of the faulting instruction while its exception is being raised.
    std::uintptr_t FaultRaiseAddress = 0;
    // Bounds of this thread's stack, when known; the fault handler tells stack overflows by them.
    std::uintptr_t StackLow = 0;
    std::uintptr_t StackHigh = 0;
    // Set in threads whose start routine is the framework's thread procedure; its catch-all
    // clause ends the thread, so it does not count as a handler of the program.
    bool FrameworkThread = false;
    // Set in the library's own threads: a fault there is the library's, never the program's.
    bool LibraryThread = false;
};

// This thread's state. Safe in a signal handler: the storage is static thread-local storage
// of the executable.
TThreadRaiseState& ThreadRaiseState() noexcept;

// The kernel's id of the calling thread.
pid_t CurrentThreadID() noexcept;
// In a child the process forked, the thread has a new id.
void ForgetCurrentThreadID() noexcept;

}  // namespace zivovaduv
