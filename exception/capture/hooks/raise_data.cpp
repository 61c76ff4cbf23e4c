#include "exception/capture/hooks/raise_data.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace zivovaduv {

namespace {
constinit thread_local TThreadRaiseState threadState;
}  // namespace

TThreadRaiseState& ThreadRaiseState() noexcept {
    return threadState;
}

pid_t CurrentThreadID() noexcept {
    constinit static thread_local pid_t tid = 0;
    if (tid == 0) {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
    }
    return tid;
}

}  // namespace zivovaduv
