#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "exception/capture/report_seam/report_seam.h"

// Looking at another thread of the process as it stands: a real-time signal makes the
// thread copy its registers and the top of its stack into a buffer reserved beforehand,
// and the caller waits a bounded time for it. The handler only copies: no allocation, no
// lock, no formatting.
namespace zivovaduv {

// Bytes of stack copied at most, from the stack pointer upwards.
inline constexpr std::size_t kCapturedStackBytes = 256 * 1024;

// The signal the capture uses.
int ThreadCaptureSignal() noexcept;

// Installs the handler and reserves the buffer; call once before the first capture, on a
// thread that may allocate. True when installed.
bool PrepareThreadCapture();

// The highest address (exclusive) of the main thread's stack, from the process's memory
// map; 0 when unknown.
std::uintptr_t MainThreadStackTop();

// Catches thread Tid, whose stack ends below StackTop, into Thread (which then points
// into the reserved buffer, valid until the next capture). False when the thread did not
// answer before Timeout (gone, blocked with the signal masked) or no capture is prepared.
// One capture at a time.
bool CaptureThread(pid_t tid, std::uintptr_t stackTop, std::chrono::milliseconds timeout,
                   TCapturedThread& thread);

}  // namespace zivovaduv
