#include "exception/capture/signals/fault_signals.h"

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "exception/base/utils/paths.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/signals/fault_capture.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/signals/minimal_report.h"
#include "exception/capture/signals/raw_stack.h"
#include "exception/capture/threads/alternate_stack.h"
#include "exception/capture/threads/thread_start.h"

extern "C" void zd_FaultTrampoline();
extern "C" [[noreturn]] void zd_RaisePendingFault();

// Entered, in place of the faulting instruction, once the fault handler has returned. The
// handler pushed the faulting instruction's address plus one as a return address, so the
// unwinder sees the faulting function as the caller and looks up the faulting instruction's
// handlers. The stack is realigned for the call; the frame is described by its CFI.
asm(R"(
    .text
    .globl zd_FaultTrampoline
    .hidden zd_FaultTrampoline
    .type zd_FaultTrampoline, @function
zd_FaultTrampoline:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    andq $-16, %rsp
    call zd_RaisePendingFault@PLT
    ud2
    .cfi_endproc
    .size zd_FaultTrampoline, .-zd_FaultTrampoline
)");

extern "C" void zd_RaisePendingFault() {
    zivovaduv::TThreadRaiseState& state = zivovaduv::ThreadRaiseState();
    const zivovaduv::TPendingFault fault = state.PendingFault;
    state.PendingFault = {};
    state.FaultRaiseAddress = fault.ProgramCounter;
    zivovaduv::RaiseFaultException(fault);
}

namespace zivovaduv {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::uintptr_t kOverflowReach = 64 * 1024;
constexpr int kWaitSliceMs = 100;
// Threads that fault while the first fault is reported, each kept for the report.
constexpr std::size_t kLaterFaults = 8;

struct TLaterFault {
    std::atomic<bool> Ready{false};
    TFaultCapture Capture;
};

// Everything the handler touches is set up here at installation.
struct TFaultState {
    bool Installed = false;
    struct sigaction Previous[NSIG] = {};
    std::uintptr_t OwnCodeLow = 0;
    std::uintptr_t OwnCodeHigh = 0;
    int TimeoutMs = 0;
    int WakePipe[2] = {-1, -1};
    int DonePipe[2] = {-1, -1};
    pthread_t Worker{};
    // Set once the worker's thread exists; its ID once it runs and waits on the channel.
    std::atomic<bool> WorkerStarted{false};
    std::atomic<pid_t> WorkerThreadID{0};
    std::atomic<pid_t> FirstFaultThread{0};
    std::atomic<bool> FirstFaultDone{false};
    TFaultCapture Slot;
    TLaterFault Later[kLaterFaults];
    std::atomic<std::size_t> LaterCount{0};
};

TFaultState faults;

std::atomic<long long> lastProgressMs{0};
std::atomic<int> progressSection{0};

pid_t KernelThreadID() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

long long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The executable's code: the first module dl_iterate_phdr lists is the program. The whole of
// it is compiled so that its faults may be raised as exceptions (see the top-level build).
void FindOwnCode() {
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void*) {
            for (int i = 0; i < module->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = module->dlpi_phdr[i];
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
                    faults.OwnCodeLow = module->dlpi_addr + header.p_vaddr;
                    faults.OwnCodeHigh = faults.OwnCodeLow + header.p_memsz;
                }
            }
            return 1;
        },
        nullptr);
}

// The fault's handler passes its signal on to the earlier action: the default one ends the
// process at once, without its exit handlers, so the report's files must go before.
bool PassingOnEndsTheProcess(int signal) {
    const struct sigaction& previous = faults.Previous[signal];
    return (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
}

void* StandbyWorker(void*) {
    TUnwatchedAllocations unwatched;
    // A fault signal sent to this thread is not left pending for ever: it ends the process,
    // with its report, as on any other thread.
    sigset_t faultSignals;
    sigemptyset(&faultSignals);
    for (const int signal : kSignals) {
        sigaddset(&faultSignals, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &faultSignals, nullptr);
    faults.WorkerThreadID.store(KernelThreadID());
    faults.WorkerThreadID.notify_all();
    char token = 0;
    for (;;) {
        const ssize_t got = read(faults.WakePipe[0], &token, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return nullptr;
        }
        if (TZivovaDuvRaiseSink* sink = ActiveSink(); sink != nullptr) {
            try {
                sink->FaultCaptured(faults.Slot);
            } catch (...) {
            }
        }
        if (PassingOnEndsTheProcess(faults.Slot.Signal)) {
            RemoveTempFolder();
        }
        while (write(faults.DonePipe[1], &token, 1) < 0 && errno == EINTR) {
        }
    }
}

void CloseChannel() {
    for (int* fd :
         {&faults.WakePipe[0], &faults.WakePipe[1], &faults.DonePipe[0], &faults.DonePipe[1]}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

bool StartStandbyWorker(bool waitUntilRunning) {
    if (pipe2(faults.WakePipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(faults.DonePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseChannel();
        return false;
    }
    // The worker takes no asynchronous signal but the fault signals, so that no handler of the
    // program runs there.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const int started = StartLibraryThread(&faults.Worker, StandbyWorker, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (started != 0) {
        CloseChannel();
        return false;
    }
    faults.WorkerStarted.store(true);
    // A fault right after installation must find the worker ready. The wait ends as the
    // worker starts, not at the next tick of a poll: it is part of every program start.
    if (waitUntilRunning) {
        faults.WorkerThreadID.wait(0);
    }
    return true;
}

// A worker started in a forked child may not run yet, or ever: its start can need a lock that
// another thread of the parent held at the fork. The fault waits for it as for a report.
bool WorkerRunning() {
    if (!faults.WorkerStarted.load()) {
        return false;
    }
    const long long deadline = MonotonicMs() + faults.TimeoutMs;
    while (faults.WorkerThreadID.load() == 0 && MonotonicMs() < deadline) {
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return faults.WorkerThreadID.load() != 0;
}

// Waits for the worker's report while it makes progress; a report that stalls for the
// capture deadline is given up.
void WaitForWorker() {
    NoteReportProgress();
    for (;;) {
        pollfd done{faults.DonePipe[0], POLLIN, 0};
        const int ready = poll(&done, 1, kWaitSliceMs);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return;
        }
        if (MonotonicMs() - lastProgressMs.load() >= faults.TimeoutMs) {
            return;
        }
    }
}

void WaitForFirstFault() {
    const long long deadline = MonotonicMs() + faults.TimeoutMs;
    while (!faults.FirstFaultDone.load() && MonotonicMs() < deadline) {
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

bool IsStackOverflow(const siginfo_t* info, const ucontext_t* context,
                     const TThreadRaiseState& state) {
    if (info->si_signo != SIGSEGV || info->si_code <= 0) {
        return false;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const auto stackPointer = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    if (state.StackLow != 0 && address < state.StackLow + 4096 &&
        address + 16 * kOverflowReach >= state.StackLow) {
        return true;
    }
    return address < stackPointer + 4096 && stackPointer - address < kOverflowReach;
}

// A fault the faulting thread can raise as an exception: a processor fault (not a signal
// someone sent) at an instruction of the program's own code, on a thread of the program that
// is neither inside the library's hooks nor already raising a fault.
bool CanRaiseAsException(int signal, const siginfo_t* info, const ucontext_t* context,
                         const TThreadRaiseState& state) {
    const auto pc = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    return signal != SIGABRT && info->si_code > 0 && pc >= faults.OwnCodeLow &&
           pc < faults.OwnCodeHigh && !state.LibraryThread && !state.InsideHook.load() &&
           state.PendingFault.Signal == 0 && state.FaultRaiseAddress == 0 &&
           !IsStackOverflow(info, context, state);
}

// Makes the thread leave the handler into the trampoline, as if the faulting instruction had
// called it.
void RedirectToTrampoline(const siginfo_t* info, ucontext_t* context, TThreadRaiseState& state) {
    greg_t* registers = context->uc_mcontext.gregs;
    state.PendingFault = FaultOf(*info, *context);
    const std::uintptr_t pc = state.PendingFault.ProgramCounter;
    const auto stackPointer = static_cast<std::uintptr_t>(registers[REG_RSP]) - sizeof(void*);
    *reinterpret_cast<std::uintptr_t*>(stackPointer) = pc + 1;
    registers[REG_RSP] = static_cast<greg_t>(stackPointer);
    registers[REG_RIP] = reinterpret_cast<greg_t>(&zd_FaultTrampoline);
}

// The fault as its minimal report tells it, in buffers the caller owns.
struct TFaultText {
    char Message[512];
    std::uintptr_t Stack[kRawStackFrames + 1];
    TMinimalReportData Data;

    TFaultText(const siginfo_t* info, const ucontext_t* context, const TThreadRaiseState& state,
               bool overflow, pid_t thread) {
        const TPendingFault fault = FaultOf(*info, *context);
        TSignalSafeText message(Message, sizeof Message);
        AddFaultMessage(fault, overflow, message);
        Stack[0] = fault.ProgramCounter;
        const auto stackPointer = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
        const std::size_t found =
            ScanReturnAddresses(stackPointer, state.StackHigh, Stack + 1, kRawStackFrames);
        Data.ClassName = FaultClassName(fault, overflow);
        Data.Message = message.View();
        Data.Address = fault.ProgramCounter;
        Data.ThreadID = thread;
        Data.Stack = Stack;
        Data.StackCount = found + 1;
    }
};

// The library failed on itself: the report it was making (or, when it made none, this fault's)
// stands in the log as a minimal report, and the failure in the internal-error log. Nothing
// more of the library can be trusted, so the process ends.
void LibraryFault(const siginfo_t* info, const ucontext_t* context, const TThreadRaiseState& state,
                  pid_t thread) {
    const TFaultText fault(info, context, state, IsStackOverflow(info, context, state), thread);
    pid_t none = 0;
    if (!WriteHeldReport(TMinimalReason::LibraryFailed) &&
        faults.FirstFaultThread.compare_exchange_strong(none, thread)) {
        HoldMinimalReport(fault.Data);
        WriteHeldReport(TMinimalReason::ErrorHappened);
    }
    // A signal someone sent is no failure of the library's own.
    if (info->si_code > 0) {
        NoteInternalFault(fault.Data, progressSection.load());
    }
    faults.FirstFaultDone.store(true);
}

// The fault, as the report walks it, into Slot.
void Capture(TFaultCapture& slot, int signal, const siginfo_t* info, const ucontext_t* context,
             const TThreadRaiseState& state, pid_t thread) {
    slot.ThreadID = thread;
    slot.Signal = signal;
    std::memcpy(&slot.Info, info, sizeof slot.Info);
    std::memcpy(&slot.Context, context, sizeof slot.Context);
    slot.StackLow = state.StackLow;
    slot.StackHigh = state.StackHigh;
    slot.StackOverflow = IsStackOverflow(info, context, state);
}

void CaptureFirstFault(int signal, const siginfo_t* info, const ucontext_t* context,
                       const TThreadRaiseState& state, pid_t thread) {
    const bool reportedAlready = signal == SIGABRT && state.UnhandledDispatched;
    if (!reportedAlready) {
        const bool overflow = IsStackOverflow(info, context, state);
        const TFaultText fault(info, context, state, overflow, thread);
        // An exception whose report is being made ends with the process: its minimal report
        // first, then this fault's.
        WriteHeldReport(TMinimalReason::ProgramEnded);
        HoldMinimalReport(fault.Data);
        WriteHeldReport(TMinimalReason::ErrorHappened);
        // The worker takes the processing lock, which this thread holds while it waits for a
        // report of its own.
        if (ActiveSink() != nullptr && !state.ProcessingBusy && WorkerRunning()) {
            Capture(faults.Slot, signal, info, context, state, thread);
            const char token = 1;
            if (write(faults.WakePipe[1], &token, 1) == 1) {
                WaitForWorker();
            }
        }
    }
    faults.FirstFaultDone.store(true);
}

// A fault while the first one is reported: the thread waits in its handler, so the report can
// list its signal and walk its stack from the context the fault interrupted.
void RecordLaterFault(int signal, const siginfo_t* info, const ucontext_t* context,
                      const TThreadRaiseState& state, pid_t thread) {
    const std::size_t index = faults.LaterCount.fetch_add(1);
    if (index >= kLaterFaults) {
        return;
    }
    Capture(faults.Later[index].Capture, signal, info, context, state, thread);
    faults.Later[index].Ready.store(true);
}

// The earlier action takes the signal again, with its original information; it is blocked
// until this handler returns.
void PassOn(int signal, siginfo_t* info) {
    sigaction(signal, &faults.Previous[signal], nullptr);
    syscall(SYS_rt_tgsigqueueinfo, getpid(), KernelThreadID(), signal, info);
}

void FaultHandler(int signal, siginfo_t* info, void* rawContext) {
    const int savedErrno = errno;
    auto* context = static_cast<ucontext_t*>(rawContext);
    TThreadRaiseState& state = ThreadRaiseState();
    if (HooksActive()) {
        if (CanRaiseAsException(signal, info, context, state)) {
            RedirectToTrampoline(info, context, state);
            errno = savedErrno;
            return;
        }
        const pid_t thread = KernelThreadID();
        pid_t none = 0;
        if (state.LibraryThread || state.InsideHook.load()) {
            LibraryFault(info, context, state, thread);
        } else if (faults.FirstFaultThread.compare_exchange_strong(none, thread)) {
            CaptureFirstFault(signal, info, context, state, thread);
        } else {
            RecordLaterFault(signal, info, context, state, thread);
            WaitForFirstFault();
        }
    }
    PassOn(signal, info);
    errno = savedErrno;
}

}  // namespace

void NoteReportProgress(int section) noexcept {
    progressSection.store(section);
    NoteReportProgress();
}

void NoteReportProgress() noexcept {
    lastProgressMs.store(MonotonicMs());
}

bool InstallFaultSignals(const TFaultSignalOptions& options) {
    if (faults.Installed) {
        return true;
    }
    faults.TimeoutMs = options.CaptureTimeoutMs;
    FindOwnCode();
    if (!StartStandbyWorker(true)) {
        return false;
    }
    EnsureAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = FaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) {
        sigaction(signal, &action, &faults.Previous[signal]);
    }
    faults.Installed = true;
    return true;
}

void UninstallFaultSignals() {
    if (!faults.Installed) {
        return;
    }
    for (int signal : kSignals) {
        sigaction(signal, &faults.Previous[signal], nullptr);
    }
    close(faults.WakePipe[1]);
    faults.WakePipe[1] = -1;
    // A worker that never ran holds nothing, and may never run: it is not waited for. A
    // child whose worker could not be started has none to end.
    if (faults.WorkerStarted.load()) {
        if (faults.WorkerThreadID.load() != 0) {
            pthread_join(faults.Worker, nullptr);
        } else {
            pthread_detach(faults.Worker);
        }
    }
    CloseChannel();
    faults.WorkerStarted.store(false);
    faults.WorkerThreadID.store(0);
    faults.Installed = false;
}

const TFaultCapture* LaterFaultOf(pid_t thread) noexcept {
    const std::size_t count = std::min(faults.LaterCount.load(), kLaterFaults);
    for (std::size_t i = 0; i < count; ++i) {
        if (faults.Later[i].Ready.load() && faults.Later[i].Capture.ThreadID == thread) {
            return &faults.Later[i].Capture;
        }
    }
    return nullptr;
}

void RestartFaultSignalsInChild() {
    faults.FirstFaultThread.store(0);
    faults.FirstFaultDone.store(false);
    for (TLaterFault& later : faults.Later) {
        later.Ready.store(false);
    }
    faults.LaterCount.store(0);
    if (!faults.Installed) {
        return;
    }
    CloseChannel();
    faults.WorkerStarted.store(false);
    faults.WorkerThreadID.store(0);
    // Most children exec at once: they must not wait here for a thread to run. Without a
    // worker a fault still gets its minimal report, then ends the child.
    StartStandbyWorker(false);
}

}  // namespace zivovaduv
