/*
 * Per-thread raise state and a cached kernel thread id: CurrentThreadID calls gettid once per
 * thread, and ForgetCurrentThreadID clears the cache so a forked child fetches its new id.
 */
#include "exception/capture/hooks/raise_data.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace zivovaduv {

namespace {
constinit thread_local TThreadRaiseState threadState;
constinit thread_local pid_t threadID = 0;
}  // namespace

TThreadRaiseState& ThreadRaiseState() noexcept {
    return threadState;
}

pid_t CurrentThreadID() noexcept {
    if (threadID == 0) {
        threadID = static_cast<pid_t>(syscall(SYS_gettid));
    }
    return threadID;
}

void ForgetCurrentThreadID() noexcept {
    threadID = 0;
}

}  // namespace zivovaduv
