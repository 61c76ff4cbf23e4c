#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/ucontext.h>

#include <cstdint>

namespace zivovaduv {

// A fault as the signal handler captured it into the pre-allocated slot. The faulting
// thread waits in its handler while the standby worker processes the slot, so its stack is
// intact: walk it from the stack pointer in Context.
struct TFaultCapture {
    pid_t ThreadID = 0;
    int Signal = 0;
    siginfo_t Info{};
    ucontext_t Context{};
    std::uintptr_t StackLow = 0;  // the faulting thread's stack, when known
    std::uintptr_t StackHigh = 0;
    bool StackOverflow = false;
};

}  // namespace zivovaduv
