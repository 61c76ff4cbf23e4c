#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// Another thread's registers and stack, taken by a real-time signal: its handler copies them
// into a buffer made beforehand and returns at once, so the thread runs again before the
// copy is walked, and nothing is allocated or resolved while it is stopped.
namespace zivovaduv {

inline constexpr std::size_t kThreadStackCopySize = 102400;

struct TThreadCapture {
    pid_t ThreadID = 0;
    std::uintptr_t StackTop = 0;  // one past the thread's stack
    bool Captured = false;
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
// or the signal masked) stays not captured.
void CaptureThreads(std::span<TThreadCapture> captures, int timeoutMs = 250);

}  // namespace zivovaduv
