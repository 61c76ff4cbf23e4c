#include "exception/capture/watchdog/thread_capture.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "exception/base/utils/memory_probe.h"

namespace zivovaduv {

namespace {

enum TSlotState : int { kIdle, kRequested, kCopying, kCaptured };

// The one capture slot, reserved before any capture.
struct TCaptureSlot {
    std::atomic<int> State{kIdle};
    // The handler compares it before it may claim the slot, while the watchdog sets it for
    // the next capture: a late signal of an abandoned capture can meet that write.
    std::atomic<pid_t> Tid{0};
    std::uintptr_t StackTop = 0;
    gregset_t Registers{};
    std::size_t StackSize = 0;
    std::uint8_t* Stack = nullptr;
};

TCaptureSlot slot;
std::mutex captureLock;
std::once_flag prepared;
bool installed = false;

void OnCaptureSignal(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    int expected = kRequested;
    if (static_cast<pid_t>(syscall(SYS_gettid)) == slot.Tid &&
        slot.State.compare_exchange_strong(expected, kCopying)) {
        const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
        std::memcpy(slot.Registers, machine->gregs, sizeof slot.Registers);
        const auto stackPointer = static_cast<std::uintptr_t>(machine->gregs[REG_RSP]);
        std::size_t size = 0;
        if (stackPointer != 0 && stackPointer < slot.StackTop) {
            size = slot.StackTop - stackPointer;
            if (size > kCapturedStackBytes) {
                size = kCapturedStackBytes;
            }
            // Through the kernel: the live stack as it stands, the guard areas a memory
            // checker keeps around its frames included.
            if (!SafeRead(reinterpret_cast<const void*>(stackPointer), slot.Stack, size)) {
                size = 0;
            }
        }
        slot.StackSize = size;
        slot.State.store(kCaptured, std::memory_order_release);
    }
    errno = savedErrno;
}

}  // namespace

int ThreadCaptureSignal() noexcept {
    return SIGRTMIN + 4;
}

bool PrepareThreadCapture() {
    std::call_once(prepared, [] {
        slot.Stack = new std::uint8_t[kCapturedStackBytes];
        struct sigaction action {};
        action.sa_sigaction = OnCaptureSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        installed = sigaction(ThreadCaptureSignal(), &action, nullptr) == 0;
    });
    return installed;
}

std::uintptr_t MainThreadStackTop() {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        return 0;
    }
    std::uintptr_t top = 0;
    char line[512];
    while (top == 0 && std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::strstr(line, "[stack]") != nullptr &&
            std::sscanf(line, "%lx-%lx", &start, &end) == 2) {
            top = end;
        }
    }
    std::fclose(maps);
    return top;
}

bool CaptureThread(pid_t tid, std::uintptr_t stackTop, std::chrono::milliseconds timeout,
                   TCapturedThread& thread) {
    std::lock_guard lock(captureLock);
    if (!installed) {
        return false;
    }
    slot.Tid = tid;
    slot.StackTop = stackTop;
    slot.State.store(kRequested, std::memory_order_release);
    if (syscall(SYS_tgkill, getpid(), tid, ThreadCaptureSignal()) != 0) {
        slot.State = kIdle;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (slot.State.load(std::memory_order_acquire) != kCaptured) {
        int expected = kRequested;
        if (std::chrono::steady_clock::now() >= deadline &&
            slot.State.compare_exchange_strong(expected, kIdle)) {
            return false;
        }
        // A handler that has begun copying finishes in a moment; it is waited for, so
        // that the next capture never meets it half-way.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.ThreadId = tid;
    std::memcpy(thread.Registers, slot.Registers, sizeof thread.Registers);
    thread.StackPointer = static_cast<std::uintptr_t>(slot.Registers[REG_RSP]);
    thread.StackTop = stackTop;
    thread.StackCopy = slot.Stack;
    thread.StackCopySize = slot.StackSize;
    slot.State = kIdle;
    return true;
}

}  // namespace zivovaduv
