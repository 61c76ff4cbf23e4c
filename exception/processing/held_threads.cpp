/*
 * Holds the listed threads with a real-time signal. HoldThreads rebuilds the code ranges of
 * lock-taking modules, publishes a nonzero generation in holding, then signals one thread at a
 * time and waits for its slot to leave kSlotAsked. OnHoldSignal runs in the signalled thread: it
 * either marks its slot refused and returns, or marks it held and sleeps on holding until
 * ReleaseHeldThreads zeroes it or the hold limit passes. InstallThreadHoldSignal must succeed
 * first, or HoldThreads holds nothing.
 */
#include "exception/processing/held_threads.h"

#include <link.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/threads/locked_section.h"

namespace zivovaduv {

namespace {

// However long the report stays on the screen, a held thread runs again after this.
constexpr int kHoldLimitSeconds = 60;
// Threads past this many slots are skipped and not held.
constexpr std::size_t kMaxHeld = 256;
// Executable segments past this count are not recorded, so code in them is not seen as unsafe.
constexpr std::size_t kMaxRanges = 32;

// HoldThreads sets kSlotAsked; the handler answers kSlotHeld or kSlotRefused; ReleaseHeldThreads
// returns every slot to kSlotFree.
enum : std::uint32_t { kSlotFree = 0, kSlotAsked, kSlotHeld, kSlotRefused };

// A slot whose ThreadID is 0 is free; SlotOf(0) therefore finds a free one.
struct THoldSlot {
    std::atomic<pid_t> ThreadID{0};
    std::atomic<std::uint32_t> State{kSlotFree};
};

struct TCodeRange {
    std::uintptr_t Start = 0;
    std::uintptr_t End = 0;
};

// Filled before any thread is asked, read by the handler: fixed arrays, no allocation.
THoldSlot slots[kMaxHeld];
TCodeRange unsafeCode[kMaxRanges];
std::atomic<std::size_t> unsafeCodeCount{0};
// The holding generation; 0 when nothing is held. Held threads wait on it.
std::atomic<std::uint32_t> holding{0};
// Wraps from UINT32_MAX to 1, so a new hold never publishes 0, which means nothing is held.
std::uint32_t generation = 0;
struct sigaction previousAction {};
bool installed = false;

// SIGRTMIN is read at run time, so the signal number is computed on each call.
int HoldSignal() {
    return SIGRTMIN + 3;
}

long Futex(std::atomic<std::uint32_t>& word, int operation, std::uint32_t value,
           const timespec* timeout) {
    return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), operation, value, timeout,
                   nullptr, 0);
}

// Modules whose code may run with one of the locks a report takes.
bool LocksForTheReport(std::string_view name) {
    for (const std::string_view prefix :
         {"libc.so", "ld-linux", "libstdc++", "libgcc_s", "libm.so", "libpthread"}) {
        // A prefix match, so a versioned file name such as libc.so.6 counts.
        if (name.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

// Called by dl_iterate_phdr for each loaded module; returning 0 keeps the iteration going.
int AddUnsafeModule(dl_phdr_info* info, std::size_t, void*) {
    // A module may report a null name; it is treated as empty and matches no prefix.
    std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    if (!LocksForTheReport(name)) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::size_t count = unsafeCodeCount.load(std::memory_order_relaxed);
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && count < kMaxRanges) {
            // Load base plus segment address: a base of 0x7f0000000000 and p_vaddr 0x1000 with
            // p_memsz 0x2000 give the range [0x7f0000001000, 0x7f0000003000).
            const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
            unsafeCode[count] = {start, start + segment.p_memsz};
            // The release store makes the new entry visible before the count that covers it.
            unsafeCodeCount.store(count + 1, std::memory_order_release);
        }
    }
    return 0;
}

bool InUnsafeCode(std::uintptr_t address) {
    const std::size_t count = unsafeCodeCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
        if (address >= unsafeCode[i].Start && address < unsafeCode[i].End) {
            return true;
        }
    }
    return false;
}

// The system calls a thread waits in without holding any of the C library's locks: the
// waits of event loops, sleeps, condition variables and sockets.
bool IsWaitCall(std::uint64_t number) {
    for (const std::uint64_t call :
         {SYS_futex, SYS_poll, SYS_ppoll, SYS_select, SYS_pselect6, SYS_epoll_wait, SYS_epoll_pwait,
          SYS_nanosleep, SYS_clock_nanosleep, SYS_wait4, SYS_waitid, SYS_pause, SYS_rt_sigsuspend,
          SYS_rt_sigtimedwait, SYS_accept, SYS_accept4, SYS_recvfrom, SYS_recvmsg}) {
        if (number == call) {
            return true;
        }
    }
    return false;
}

// Stopped in a system call that waits: either the kernel put the call back to be made again
// (the instruction pointer on the "syscall" instruction, its number in RAX), or the call
// returns EINTR to its caller (right after the instruction), as only the waits do that.
bool WaitingInSystemCall(const ucontext_t& context) {
    constexpr std::uint8_t kSyscall[2] = {0x0F, 0x05};
    const auto pc = static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
    const auto rax = static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RAX]);
    return (std::memcmp(reinterpret_cast<const void*>(pc), kSyscall, 2) == 0 && IsWaitCall(rax)) ||
           (std::memcmp(reinterpret_cast<const void*>(pc - 2), kSyscall, 2) == 0 &&
            rax == static_cast<std::uint64_t>(-EINTR));
}

THoldSlot* SlotOf(pid_t thread) {
    for (THoldSlot& slot : slots) {
        if (slot.ThreadID.load(std::memory_order_acquire) == thread) {
            return &slot;
        }
    }
    return nullptr;
}

void OnHoldSignal(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    // The thread ID comes through the raw system call, which can be made inside a signal handler.
    THoldSlot* slot = SlotOf(static_cast<pid_t>(syscall(SYS_gettid)));
    const std::uint32_t held = holding.load(std::memory_order_acquire);
    // No slot: the thread was never asked, or HoldThreads gave up on it and freed its slot.
    if (slot == nullptr || held == 0) {
        errno = savedErrno;
        return;
    }
    const auto& machine = *static_cast<const ucontext_t*>(context);
    const auto pc = static_cast<std::uintptr_t>(machine.uc_mcontext.gregs[REG_RIP]);
    if ((InUnsafeCode(pc) && !WaitingInSystemCall(machine)) || InsideLockedSection() ||
        ThreadRaiseState().InsideHook.load()) {
        slot->State.store(kSlotRefused, std::memory_order_release);
        // Wakes HoldThreads, which waits on this slot's State.
        Futex(slot->State, FUTEX_WAKE_PRIVATE, 1, nullptr);
        errno = savedErrno;
        return;
    }
    slot->State.store(kSlotHeld, std::memory_order_release);
    Futex(slot->State, FUTEX_WAKE_PRIVATE, 1, nullptr);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The deadline is counted in whole seconds of the monotonic clock.
    const long deadline = now.tv_sec + kHoldLimitSeconds;
    // Checked again after each wake, so a spurious or early return does not end the hold before
    // ReleaseHeldThreads or the deadline.
    while (holding.load(std::memory_order_acquire) == held) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec >= deadline) {
            break;
        }
        // Waits at most the whole seconds left; the futex returns at once when holding no longer
        // equals held.
        const timespec wait{deadline - now.tv_sec, 0};
        Futex(holding, FUTEX_WAIT_PRIVATE, held, &wait);
    }
    errno = savedErrno;
}

}  // namespace

bool InstallThreadHoldSignal() {
    if (installed) {
        return true;
    }
    struct sigaction action {};
    action.sa_sigaction = OnHoldSignal;
    // SA_RESTART resumes a restartable call that the signal interrupted in the thread.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    // The previous action is kept so that uninstalling restores it.
    installed = sigaction(HoldSignal(), &action, &previousAction) == 0;
    return installed;
}

void UninstallThreadHoldSignal() {
    if (installed) {
        // Held threads are woken before the old action returns.
        ReleaseHeldThreads();
        sigaction(HoldSignal(), &previousAction, nullptr);
        installed = false;
    }
}

int HoldThreads(std::span<const pid_t> threads, int answerTimeoutMs) {
    if (!installed || threads.empty()) {
        return 0;
    }
    // Rebuilt on every call, as modules may have been loaded or unloaded since the last hold.
    unsafeCodeCount.store(0);
    dl_iterate_phdr(AddUnsafeModule, nullptr);
    // A hold already running keeps its generation, so the threads it holds stay held.
    if (holding.load() == 0) {
        generation = generation == UINT32_MAX ? 1 : generation + 1;
        holding.store(generation, std::memory_order_release);
    }
    int held = 0;
    for (const pid_t thread : threads) {
        THoldSlot* slot = SlotOf(0);
        // A thread that already has a slot is not asked a second time.
        if (slot == nullptr || SlotOf(thread) != nullptr) {
            continue;
        }
        // State is Asked before the release store of ThreadID lets the handler find the slot.
        slot->State.store(kSlotAsked);
        slot->ThreadID.store(thread, std::memory_order_release);
        // Fails when the thread has ended; its slot is freed again.
        if (syscall(SYS_tgkill, getpid(), thread, HoldSignal()) != 0) {
            slot->ThreadID.store(0);
            continue;
        }
        const timespec step{0, 1000000};
        // Each step waits at most 1 ms, so answerTimeoutMs is counted in steps; a wake from the
        // handler ends the wait sooner.
        for (int waited = 0; waited < answerTimeoutMs && slot->State.load() == kSlotAsked;
             ++waited) {
            Futex(slot->State, FUTEX_WAIT_PRIVATE, kSlotAsked, &step);
        }
        if (slot->State.load() == kSlotHeld) {
            ++held;
        } else {
            // Refused, gone or not answering: a late handler finds no slot and returns.
            slot->ThreadID.store(0, std::memory_order_release);
        }
    }
    return held;
}

void ReleaseHeldThreads() {
    // The exchange makes a second release, or one with nothing held, return at once.
    if (holding.exchange(0) == 0) {
        return;
    }
    // Wakes every thread waiting on holding, whatever their number.
    Futex(holding, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr);
    for (THoldSlot& slot : slots) {
        slot.ThreadID.store(0, std::memory_order_release);
        slot.State.store(kSlotFree);
    }
}

}  // namespace zivovaduv
