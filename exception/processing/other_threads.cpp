#include "exception/processing/other_threads.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "exception/base/utils/memory_probe.h"

namespace zivovaduv {

namespace {

int CaptureSignal() {
    return SIGRTMIN + 2;
}

std::atomic<TThreadCapture*> activeCapture{nullptr};
std::atomic<bool> captureDone{false};
// Handlers between their first look at the capture and their last write to it.
std::atomic<int> handlersRunning{0};
struct sigaction previousAction {};
bool installed = false;

void OnCaptureSignal(int, siginfo_t*, void* context) {
    ++handlersRunning;
    TThreadCapture* capture = activeCapture.load();
    if (capture == nullptr || capture->ThreadID != static_cast<pid_t>(syscall(SYS_gettid))) {
        --handlersRunning;
        return;
    }
    const auto* machine = static_cast<const ucontext_t*>(context);
    capture->InstructionPointer = static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
    capture->StackPointer = static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RSP]);
    // Inside a handler of its own on an alternate stack, the thread's registers say nothing of
    // its own stack, and copying "up to its top" would read what is not there.
    capture->OffStack = capture->StackPointer >= capture->StackTop ||
                        (capture->StackLow != 0 && capture->StackPointer < capture->StackLow);
    std::size_t size = 0;
    if (!capture->OffStack) {
        size = capture->StackTop - capture->StackPointer;
        size = size < kThreadStackCopySize ? size : kThreadStackCopySize;
        // Through the kernel: the live stack is copied as it stands, the guard areas a memory
        // checker keeps around its frames included.
        if (!SafeRead(reinterpret_cast<const void*>(capture->StackPointer), capture->Stack.get(),
                      size)) {
            size = 0;
        }
    }
    capture->StackSize = size;
    capture->Captured = true;
    captureDone.store(true, std::memory_order_release);
    --handlersRunning;
}

// Why a thread that was sent the capture signal did not answer, from what the kernel shows of
// it.
std::string SilentThreadReason(pid_t thread) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    if (!status) {
        return "the thread is gone";
    }
    std::string state;
    unsigned long long blocked = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("State:", 0) == 0) {
            state = line;
        } else if (line.rfind("SigBlk:", 0) == 0) {
            blocked = std::stoull(line.substr(7), nullptr, 16);
        }
    }
    if ((blocked >> (CaptureSignal() - 1) & 1) != 0) {
        return "the thread blocks the capture signal (inside a signal handler of its own)";
    }
    if (state.find("(stopped)") != std::string::npos) {
        return "the thread is stopped";
    }
    return "the thread did not answer in time";
}

}  // namespace

bool InstallThreadCaptureSignal() {
    if (installed) {
        return true;
    }
    struct sigaction action {};
    action.sa_sigaction = OnCaptureSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed = sigaction(CaptureSignal(), &action, &previousAction) == 0;
    return installed;
}

void UninstallThreadCaptureSignal() {
    if (installed) {
        sigaction(CaptureSignal(), &previousAction, nullptr);
        installed = false;
    }
}

void CaptureThreads(std::span<TThreadCapture> captures, int timeoutMs) {
    if (!installed) {
        return;
    }
    const timespec pause{0, 1000000};
    for (TThreadCapture& capture : captures) {
        capture.Captured = false;
        if (capture.StackTop == 0) {
            continue;
        }
        captureDone.store(false);
        activeCapture.store(&capture, std::memory_order_release);
        const bool sent = syscall(SYS_tgkill, getpid(), capture.ThreadID, CaptureSignal()) == 0;
        if (sent) {
            for (int waited = 0; waited < timeoutMs && !captureDone.load(); ++waited) {
                nanosleep(&pause, nullptr);
            }
        }
        // A late handler finds no capture and returns; one that found it finishes its copy
        // in a moment and is waited for (within the capture's deadline once more), so that it
        // does not write into a capture given up on.
        activeCapture.store(nullptr);
        for (int waited = 0; waited < timeoutMs && handlersRunning.load() != 0; ++waited) {
            nanosleep(&pause, nullptr);
        }
        if (!captureDone.load()) {
            capture.Captured = false;
            capture.NotCapturedReason =
                sent ? SilentThreadReason(capture.ThreadID) : "the thread is gone";
        } else if (capture.OffStack) {
            capture.Captured = false;
            capture.NotCapturedReason =
                "the thread runs on another stack (inside a signal handler of its own)";
        }
    }
}

}  // namespace zivovaduv
