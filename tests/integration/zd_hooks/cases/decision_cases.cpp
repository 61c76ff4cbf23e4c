// A program that raises one case of exception or fault, chosen by its argument, with the
// library's hooks active. Its sink prints each raise with the handled decision and each
// captured fault, straight to standard output so nothing is lost when the process dies.
// The test builds it at -O0 and at -O2 and runs every case as a child process.
#include <alloca.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <QThread>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "exception/base/utils/class_names.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/signals/fault_signals.h"
#include "exception/capture/threads/thread_start.h"

namespace {

// Builds the line and its newline first and sends both in one write() to the descriptor, past
// stdio's buffer, so every line already printed survives a child that dies on a signal. A short or
// failed write is ignored.
void Print(const std::string& line) {
    const std::string text = line + "\n";
    ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
}

// Volatile at both levels, so each store through it really loads null and really stores, at -O0
// and -O2 alike.
volatile int* volatile nullPointer = nullptr;
// Read at run time, so 10 / zero is a real division the compiler cannot fold or reject.
volatile int zero = 0;
// A small non-null address handed to strlen, so the fault the cases expect happens inside the C
// library's code, not in this program's.
const char* volatile badText = reinterpret_cast<const char*>(16);
// Set only by fault_inside_raise_hook and fault_inside_capture, to make the sink itself fault.
bool faultInRaise = false;
bool faultInCapture = false;

// Handed to ActivateHooks: each raise prints one "raised" line and each captured fault one "fault"
// line, and the test matches these by prefix and counts them.
class TPrintingSink : public zivovaduv::TZivovaDuvRaiseSink {
  public:
    void ExceptionRaised(const zivovaduv::TRaiseData& raise,
                         const zivovaduv::TRaiseWalkResult& result) override {
        // With faultInRaise set, the hook's own sink faults; the test expects SIGSEGV with no
        // "raised" or "caught" line.
        if (faultInRaise) {
            *nullPointer = 1;
        }
        const auto& decision = result.Decision;
        // Prints "?" for a raise without a type and the flags as 0 or 1; the spaces round "
        // handled=0 " matter, since the test counts unhandled raises by that substring.
        Print("raised " + (raise.Type ? zivovaduv::ClassName(*raise.Type) : std::string("?")) +
              " handled=" + std::to_string(decision.Handled) +
              " kind=" + std::to_string(static_cast<int>(decision.FirstKind)) + " count=" +
              std::to_string(decision.Count) + " result=" + std::to_string(decision.ResultCode) +
              " snapshot=" + std::to_string(raise.Snapshot.Count > 0));
    }
    void HandlerEnded(const void*, const zivovaduv::TRaiseData&) override {}
    void FaultCaptured(const zivovaduv::TFaultCapture& fault) override {
        if (faultInCapture) {
            *nullPointer = 2;
        }
        // context=1 when the captured machine context holds a non-zero stack pointer.
        Print("fault signal=" + std::to_string(fault.Signal) +
              " overflow=" + std::to_string(fault.StackOverflow) +
              " context=" + std::to_string(fault.Context.uc_mcontext.gregs[REG_RSP] != 0));
    }
};

// Prints "cleanup <Name>" when destroyed, so the output shows whether unwinding ran this frame's
// destructors.
struct TGuard {
    const char* Name;
    ~TGuard() { Print(std::string("cleanup ") + Name); }
};

// Its destructor faults; destructors are noexcept, so the fault's exception ends the program.
struct TFaultingGuard {
    ~TFaultingGuard() { *nullPointer = 3; }
};

[[noreturn]] __attribute__((noinline)) void Throw() {
    throw std::runtime_error("raised");
}

// ThroughRaiiFrames(3) throws from the fourth frame with four guards alive; since nothing catches,
// raii_only expects no "cleanup" line at all.
__attribute__((noinline)) void ThroughRaiiFrames(int depth) {
    TGuard guard{"frame"};
    if (depth == 0) {
        throw std::runtime_error("raised");
    }
    ThroughRaiiFrames(depth - 1);
}

// The exception cannot leave a noexcept function, so terminate() runs and the catch-all around the
// call is never reached.
__attribute__((noinline)) void NoexceptBoundary() noexcept {
    Throw();
}

// Starting at 0, depth only grows, so the stack runs out before depth < 0 can hold; adding pad[0]
// after the call keeps each 512-byte frame alive, so -O2 cannot turn the recursion into a loop.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth < 0) {
        return 0;
    }
    return Recurse(depth + 1) + pad[0];
}

__attribute__((noinline)) std::size_t LibraryFault() {
    return std::strlen(badText);
}

// run() throws inside the thread procedure of the module given to SetFrameworkThreadModule;
// qthread_uncaught expects result=2 for it.
class TThrowingThread : public QThread {
  protected:
    void run() override { Throw(); }
};

// A coroutine that raises from the same frame twice: first with a padding under its handler,
// then, its stack's top unmapped, on the rest of the stack without it. The second raise enters
// the hook where the first did, but the first one's handler lay in what is gone now.
constexpr std::size_t kCoroutineStack = 256 * 1024;
// The first run's padding equals this, so its handler frame lies in the top kDroppedTop bytes,
// which are unmapped before the second run.
constexpr std::size_t kDroppedTop = 64 * 1024;
ucontext_t mainContext;
ucontext_t coroutineContext;
std::size_t coroutinePadding = 0;
// One slot per run, indexed by coroutineRuns, which is 0 in the first run and 1 in the second.
void* raisingFrames[2] = {};
int coroutineRuns = 0;

__attribute__((noinline)) void ThrowRecordingFrame() {
    raisingFrames[coroutineRuns] = __builtin_frame_address(0);
    throw std::runtime_error("raised");
}

__attribute__((noinline)) void ThrowUnderPadding(std::size_t size) {
    // The alloca puts size bytes between CoroutineBody's handler and the raising frame; the empty
    // asm statements on both sides keep the buffer live across the call.
    char* padding = static_cast<char*>(alloca(size));
    asm volatile("" : : "r"(padding) : "memory");
    ThrowRecordingFrame();
    asm volatile("" : : "r"(padding) : "memory");
}

void CoroutineBody() {
    try {
        ThrowUnderPadding(coroutinePadding);
    } catch (const std::runtime_error&) {
        Print("caught");
    }
}

// makecontext needs the stack fields set after getcontext; uc_link brings control back to
// mainContext when CoroutineBody returns, and only then does coroutineRuns move to the next slot.
void RunCoroutine(char* stack, std::size_t size, std::size_t padding) {
    getcontext(&coroutineContext);
    coroutineContext.uc_stack.ss_sp = stack;
    coroutineContext.uc_stack.ss_size = size;
    coroutineContext.uc_link = &mainContext;
    makecontext(&coroutineContext, CoroutineBody, 0);
    // Set before the switch, because CoroutineBody reads it on entry.
    coroutinePadding = padding;
    swapcontext(&mainContext, &coroutineContext);
    ++coroutineRuns;
}

void RaiseOnShrunkCoroutineStack() {
    void* mapped = mmap(nullptr, kCoroutineStack, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED) {
        Print("no stack");
        return;
    }
    char* stack = static_cast<char*>(mapped);
    // With stack tops at stack+256K and stack+192K, padding 64K then 0 puts both raising frames at
    // the same depth from the same base.
    RunCoroutine(stack, kCoroutineStack, kDroppedTop);
    // Only after the first run has returned, so nothing live sits in the dropped top.
    munmap(stack + kCoroutineStack - kDroppedTop, kDroppedTop);
    RunCoroutine(stack, kCoroutineStack - kDroppedTop, 0);
    munmap(stack, kCoroutineStack - kDroppedTop);
    Print(raisingFrames[0] == raisingFrames[1] ? "same raising frame" : "raising frame moved");
}

// Installed before InstallFaultSignals, and the test expects "fault signal=11" followed by this
// line and exit code 7.
void EarlierHandler(int) {
    Print("earlier handler");
    _exit(7);
}

// Returns 0 after printing "end" and 2 for an unknown name; cases that end the process never reach
// "end".
int RunCase(const std::string& name) {
    if (name == "raii_only") {
        ThroughRaiiFrames(3);
    } else if (name == "typed_mismatch_in_catch_all") {
        try {
            try {
                Throw();
            } catch (const std::logic_error&) {
                Print("wrong clause");
            }
        } catch (...) {
            Print("caught");
        }
    } else if (name == "base_class_clause") {
        try {
            throw std::out_of_range("range");
        } catch (const std::logic_error&) {
            Print("caught");
        }
    } else if (name == "through_noexcept") {
        try {
            NoexceptBoundary();
        } catch (...) {
            Print("caught");
        }
    } else if (name == "std_thread_uncaught") {
        std::thread(Throw).join();
    } else if (name == "qthread_uncaught") {
        TThrowingThread thread;
        thread.start();
        thread.wait();
    } else if (name == "std_async") {
        // The task's throw is stored in the future and thrown again by get(), so std_async expects
        // two raise lines.
        auto future = std::async(std::launch::async, Throw);
        try {
            future.get();
        } catch (const std::runtime_error&) {
            Print("caught");
        }
    } else if (name == "null_dereference") {
        try {
            // The fault becomes EAccessViolation, which unwinds; "cleanup guard" must come before
            // "caught".
            TGuard guard{"guard"};
            *nullPointer = 1;
            Print("unreachable");
        } catch (const zivovaduv::EAccessViolation& error) {
            Print(std::string("caught ") + error.what());
        }
    } else if (name == "fault_in_cleanup") {
        try {
            TFaultingGuard guard;
            Throw();
        } catch (...) {
            Print("caught");
        }
    } else if (name == "integer_division") {
        try {
            volatile int result = 10 / zero;
            (void)result;
        } catch (const zivovaduv::EDivByZero& error) {
            Print(std::string("caught ") + error.what());
        }
    } else if (name == "stack_overflow_in_worker") {
        std::thread([] { Recurse(0); }).join();
    } else if (name == "library_fault") {
        try {
            LibraryFault();
        } catch (...) {
            Print("caught");
        }
    } else if (name == "chained_earlier_handler") {
        LibraryFault();
    } else if (name == "abort") {
        std::abort();
    } else if (name == "two_threads_fault") {
        // Two threads fault at once; the test expects exactly one "fault" line.
        std::thread first(LibraryFault);
        std::thread second(LibraryFault);
        first.join();
        second.join();
    } else if (name == "fault_inside_raise_hook") {
        faultInRaise = true;
        try {
            Throw();
        } catch (...) {
            Print("caught");
        }
    } else if (name == "raise_after_stack_shrank") {
        RaiseOnShrunkCoroutineStack();
    } else if (name == "fault_inside_capture") {
        faultInCapture = true;
        LibraryFault();
    } else {
        Print("unknown case");
        return 2;
    }
    Print("end");
    return 0;
}

}  // namespace

// Returns 2 without running anything unless exactly one case name is given.
int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::string name = argv[1];
    if (name == "chained_earlier_handler") {
        std::signal(SIGSEGV, EarlierHandler);
    }
    // Static, so the pointer handed to ActivateHooks does not point into main's stack frame.
    static TPrintingSink sink;
    zivovaduv::InstallFaultSignals({5000});
    // Passes an address inside the Qt library to name the framework module whose thread procedure
    // qthread_uncaught relies on.
    zivovaduv::SetFrameworkThreadModule(reinterpret_cast<const void*>(&qVersion));
    zivovaduv::ActivateHooks(&sink);
    return RunCase(name);
}
