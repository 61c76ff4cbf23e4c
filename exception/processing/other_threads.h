#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Another thread's registers and stack, taken by a real-time signal: its handler copies them
// into a buffer made beforehand and returns at once, so the thread runs again before the
// copy is walked, and nothing is allocated or resolved while it is stopped.
namespace zivovaduv {

inline constexpr std::size_t kThreadStackCopySize = 102400;

struct TThreadCapture {
    pid_t ThreadID = 0;
    std::uintptr_t StackLow = 0;  // the thread's stack, when known
    std::uintptr_t StackTop = 0;  // one past the thread's stack
    bool Captured = false;
    // Why a thread was not captured, for the report: gone, stopped, blocking the capture
    // signal or running on another stack (both inside a signal handler of its own), or
    // silent.
    std::string NotCapturedReason;
    // Set by the thread's handler when it ran on a stack other than the thread's own.
    bool OffStack = false;
    std::uintptr_t InstructionPointer = 0;
    std::uintptr_t StackPointer = 0;
    // The stack from StackPointer up, at most kThreadStackCopySize bytes.
    std::unique_ptr<std::uint8_t[]> Stack = std::make_unique<std::uint8_t[]>(kThreadStackCopySize);
    std::size_t StackSize = 0;
};

// Installs the signal's handler; false when it cannot be had.
bool InstallThreadCaptureSignal();
void UninstallThreadCaptureSignal();

// Takes each thread in turn; a thread that does not answer within TimeoutMs (gone, blocked,
// or the signal masked) stays not captured, and so does one whose handler ran on another
// stack than its own; the reason is recorded.
void CaptureThreads(std::span<TThreadCapture> captures, int timeoutMs = 250);

}  // namespace zivovaduv
