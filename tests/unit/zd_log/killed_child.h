#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zivovaduv::testing {

// Runs Body in a child process that is killed (SIGKILL) when it reaches its KillAt-th stop
// at the entry or the exit of a system call, counted from the start of Body: every file
// operation can be the last one done. True when the child was killed, false when Body ended
// first.
inline bool RunKilledAt(int killAt, const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ptrace(PTRACE_SETOPTIONS, child, nullptr,
           reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    long signal = 0;
    for (int stops = 0;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(signal));
        if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) {
            return false;
        }
        const bool atCall = WSTOPSIG(status) == (SIGTRAP | 0x80);
        signal = atCall ? 0 : WSTOPSIG(status);
        if (atCall && ++stops == killAt) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return true;
        }
    }
}

}  // namespace zivovaduv::testing
