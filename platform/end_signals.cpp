/*
 * Turns end signals into calls on an ordinary thread through a pipe: the handler writes one byte,
 * and a detached thread reads bytes and runs the stored callback once per byte. Only the first
 * RouteEndSignals call creates the pipe, the thread and the handlers; later calls just replace the
 * callback.
 */
#include "platform/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

namespace velkoran {

namespace {

int wakeFds[2] = {-1, -1};

std::function<void()>& Callback() {
    static std::function<void()> callback;
    return callback;
}

void OnSignal(int) {
    // write can change errno, so it is restored for the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = write(wakeFds[1], &byte, 1);
    errno = saved;
}

void Listen() {
    char byte = 0;
    for (;;) {
        // Blocks until a byte arrives; a read interrupted by a signal retries, and any other read
        // error ends the thread.
        const ssize_t got = read(wakeFds[0], &byte, 1);
        if (got == 1 && Callback()) {
            Callback()();
        } else if (got < 0 && errno != EINTR) {
            return;
        }
    }
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets slow system calls elsewhere resume after the handler instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
}

}  // namespace

void RouteEndSignals(std::function<void()> onEnd) {
    const bool first = wakeFds[0] < 0;
    Callback() = std::move(onEnd);
    if (!first) {
        return;
    }
    // If the pipe cannot be made, no thread or handlers are installed, and a later call tries
    // again.
    if (pipe2(wakeFds, O_CLOEXEC) != 0) {
        return;
    }
    // A non-blocking write end means the handler never waits when the pipe is full.
    fcntl(wakeFds[1], F_SETFL, O_NONBLOCK);
    std::thread(Listen).detach();
    InstallHandlers();
}

// Reinstalls the same handler only after the pipe exists.
void ReclaimEndSignals() {
    if (wakeFds[0] >= 0)
        InstallHandlers();
}

}  // namespace velkoran
