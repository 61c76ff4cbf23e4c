// A program made as the order-entry program is made: the same libraries, compile flags,
// start-up (ProgramStart) and stored options; only its main differs. It provokes
// one fault, named by its first argument, in the place its second argument names, and prints
// "thread <id>" for the thread the fault happens in just before. The crash tests run it as a
// child process.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/program_start.h"
#include "app/startup/termination_request.h"
#include "data/modules/tdm.h"
#include "data/rules/close_order_click.h"
#include "data/rules/shown_order.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/zivovaduv_component.h"
#include "framework/client_dataset.h"
#include "framework/module_helpers.h"
#include "platform/exceptions.h"
#include "ui/form1/client_fields.h"

namespace {

using velkoran::Exception;

class EOrderError : public Exception {
  public:
    using Exception::Exception;
};

class EHandlerError : public Exception {
  public:
    using Exception::Exception;
};

// Its message lives in the raising thread's own storage; read on any other thread, it is
// null.
thread_local const char* raisingThreadMessage = nullptr;

class EBrokenMessage : public std::exception {
  public:
    const char* what() const noexcept override { return raisingThreadMessage; }
};

volatile int* volatile nullPointer = nullptr;
void* volatile nullObject = nullptr;
volatile int zero = 0;
volatile int sink = 0;
const char* volatile badText = reinterpret_cast<const char*>(16);

void PrintThread() {
    std::printf("thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
    std::fflush(stdout);
}

// Every faulting routine holds a local with a destructor, so that leaving it by an exception
// needs a cleanup at the faulting instruction.
__attribute__((noinline)) void NullRead() {
    const std::string order = "pedido";
    sink = *nullPointer + static_cast<int>(order.size());
}

__attribute__((noinline)) void NullWrite() {
    const std::string order = "pedido";
    *nullPointer = static_cast<int>(order.size());
}

__attribute__((noinline)) void DivideByZero() {
    const std::string order = "pedido";
    sink = static_cast<int>(order.size()) / zero;
}

__attribute__((noinline)) void IllegalInstruction() {
    const std::string order = "pedido";
    if (!order.empty()) {
        __builtin_trap();
    }
}

__attribute__((noinline)) void AbortProgram() {
    const std::string order = "pedido";
    if (!order.empty()) {
        std::abort();
    }
}

__attribute__((noinline)) int OverflowStack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) {
        return frame[0];
    }
    return OverflowStack(depth + 1) + frame[0];
}

void StartOverflow() {
    sink = OverflowStack(0);
}

__attribute__((noinline)) void ThrowUncaught() {
    const std::string order = "pedido";
    throw EOrderError(QString::fromStdString(order) + " sem itens");
}

__attribute__((noinline)) void ThrowThroughNoexcept() noexcept {
    ThrowUncaught();
}

__attribute__((noinline)) void ThrowWithBrokenMessage() {
    const std::string order = "pedido";
    raisingThreadMessage = "pedido perdido";
    if (!order.empty()) {
        throw EBrokenMessage();
    }
}

// The address space the program may use runs out, the blocks it took still held.
__attribute__((noinline)) void ExhaustMemory() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    const auto bytes = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + (256L << 20));
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<void*> kept;
    for (;;) {
        kept.push_back(::operator new(4096));
    }
}

// Every descriptor the process may open is taken, as by files and sockets never closed.
void ExhaustDescriptors() {
    while (dup(STDOUT_FILENO) >= 0) {
    }
}

// The report log may grow by a few kilobytes only, as on a disk nearly full.
void LimitLogGrowth() {
    const char* data = std::getenv("XDG_DATA_HOME");
    struct stat log {};
    if (data == nullptr ||
        stat((std::string(data) + "/ZivovaDuv/velkoran.zdl").c_str(), &log) != 0) {
        return;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    const auto bytes = static_cast<rlim_t>(log.st_size + 8192);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The C library faults reading a text that is not there.
__attribute__((noinline)) void FaultInLibrary() {
    const std::string order = "pedido";
    sink = static_cast<int>(std::strlen(badText) + order.size());
}

std::atomic<bool> faultSoon{false};

// A thread of the program that faults in the C library a few milliseconds after FaultSoon.
void StartSecondFaultThread() {
    std::thread([] {
        std::printf("second fault in %ld\n", static_cast<long>(syscall(SYS_gettid)));
        std::fflush(stdout);
        while (!faultSoon.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FaultInLibrary();
    }).detach();
}

void FaultSoon() {
    faultSoon.store(true);
}

// Another thread faults in the C library a few milliseconds after the main thread aborts.
int AbortWithSecondFault() {
    StartSecondFaultThread();
    FaultSoon();
    PrintThread();
    AbortProgram();
    return 0;
}

// The C library faults while it holds the standard output's lock.
__attribute__((noinline)) void PrintWhileOutputLocked() {
    flockfile(stdout);
    std::fprintf(stdout, "%s", badText);
    funlockfile(stdout);
}

// The program's own routines, given objects that are not there.
void NullReadInUi() {
    velkoran::CheckSellerName(*static_cast<const velkoran::SellerFields*>(nullObject));
}

void NullReadInData() {
    velkoran::CloseCurrentOrder(*static_cast<velkoran::TDM*>(nullObject),
                                *static_cast<velkoran::TDM2*>(nullObject),
                                velkoran::CloseOrderEvents());
}

void NullReadInFramework() {
    velkoran::ReopenDetail(*static_cast<velkoran::TClientDataSet*>(nullObject),
                           QStringLiteral("select 1 from RDB$DATABASE"), velkoran::TParams());
}

// The program's data module is an object that is not there; the fault lies in a dataset's
// accessor that the compiler inlined into the routine that asks it.
void NullReadInlinedInData() {
    velkoran::DM = reinterpret_cast<velkoran::TDM*>(const_cast<char*>(badText));
    sink = velkoran::SearchFoundItems() ? 1 : 0;
}

// The program's handler of the report's notify event fails in its own way.
__attribute__((noinline)) void NotifyHandlerThrows() {
    const std::string order = "pedido";
    throw EHandlerError(QString::fromStdString(order) + " no evento");
}

__attribute__((noinline)) void NotifyHandlerFaults() {
    const std::string event = "evento";
    *nullPointer = static_cast<int>(event.size()) * 2;
}

const std::map<std::string, std::function<void()>> kFaults = {
    {"null_read", NullRead},
    {"null_write", NullWrite},
    {"divide_by_zero", DivideByZero},
    {"illegal_instruction", IllegalInstruction},
    {"abort", AbortProgram},
    {"stack_overflow", StartOverflow},
    {"uncaught", ThrowUncaught},
    {"noexcept", ThrowThroughNoexcept},
    {"broken_message", ThrowWithBrokenMessage},
    {"locked_output", PrintWhileOutputLocked},
    {"out_of_memory", ExhaustMemory},
    {"no_descriptors_uncaught",
     [] {
         ExhaustDescriptors();
         ThrowUncaught();
     }},
    {"no_descriptors_abort",
     [] {
         ExhaustDescriptors();
         AbortProgram();
     }},
    {"ui_null_read", NullReadInUi},
    {"data_null_read", NullReadInData},
    {"framework_null_read", NullReadInFramework},
    {"inlined_null_read", NullReadInlinedInData},
};

class TCaseThread : public QThread {
  public:
    explicit TCaseThread(std::function<void()> fault) : fault_(std::move(fault)) {}

  protected:
    void run() override {
        PrintThread();
        fault_();
    }

  private:
    std::function<void()> fault_;
};

// The child ends as the fault ends it; the parent ends the same way, reporting nothing of its
// own.
int InForkedChild(const std::function<void()>& fault) {
    const pid_t child = fork();
    if (child == 0) {
        PrintThread();
        fault();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A plugin found through the program's search path that loads a part of its own through the
// plugin's own search path.
int LoadPlugins(const char* plugin) {
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    void* handle = dlopen(plugin, RTLD_NOW);
    if (handle == nullptr) {
        std::printf("plugin not loaded: %s\n", dlerror());
        return 1;
    }
    using TLoadPart = const char* (*)();
    auto loadPart = reinterpret_cast<TLoadPart>(dlsym(handle, "zd_test_load_part"));
    std::printf("part %s\n", loadPart != nullptr ? loadPart() : "missing");
    return 0;
}

// Two threads of the program sit in signal handlers of their own when the main thread
// fails: one with every signal blocked, one on its alternate stack. The report must go on
// without their stacks, and without waiting for them: they sit there far longer than any
// report takes, however loaded the machine.
std::atomic<int> threadsInHandlers{0};

void SitInHandler(int) {
    threadsInHandlers.fetch_add(1);
    const timespec pause{120, 0};
    nanosleep(&pause, nullptr);
}

int FailWhileThreadsSitInHandlers() {
    struct sigaction blocking {};
    blocking.sa_handler = SitInHandler;
    sigfillset(&blocking.sa_mask);
    sigaction(SIGUSR1, &blocking, nullptr);
    struct sigaction onOwnStack {};
    onOwnStack.sa_handler = SitInHandler;
    onOwnStack.sa_flags = SA_ONSTACK;
    sigemptyset(&onOwnStack.sa_mask);
    sigaction(SIGUSR2, &onOwnStack, nullptr);
    std::thread first([] {
        std::printf("blocking thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
        raise(SIGUSR1);
    });
    std::thread second([] {
        std::printf("alternate stack thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
        raise(SIGUSR2);
    });
    while (threadsInHandlers.load() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PrintThread();
    NullWrite();
    first.join();
    second.join();
    return 0;
}

// Children forked while another thread allocates end at once: a child that execs or ends
// right after the fork must not wait on the library's worker, whose start may need a lock the
// allocating thread held at the fork.
int ForkWhileAllocating() {
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        std::vector<void*> blocks(512);
        while (!stop.load()) {
            for (void*& block : blocks) {
                block = std::malloc(152);
            }
            for (void* block : blocks) {
                std::free(block);
            }
        }
    });
    int late = 0;
    for (int i = 0; i < 200; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            _exit(0);
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ++late;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    stop.store(true);
    busy.join();
    std::printf("children late %d\n", late);
    return late == 0 ? 0 : 1;
}

// The program shows its window, switches the frozen-application watchdog as Switch says,
// then keeps its main thread from answering for longer than the watchdog allows.
int FreezeAfterSwitching(const std::string& switchTo) {
    QWidget window;
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(
        300, [&] { zivovaduv::CurrentZivovaDuvOptions().SetFreezeActivate(switchTo == "on"); });
    // The watchdog finds the window while the program still answers.
    QTimer::singleShot(1000, [] {
        PrintThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

// The program shows its window and lets the watchdog find it; then its main thread opens the
// FIFO "freeze.fifo" of its folder for reading, as it would a file on a share that hangs, and
// answers nothing until someone opens the other end.
int FreezeOnFifo() {
    QWidget window;
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(1000, [] {
        PrintThread();
        const int fifo = open("freeze.fifo", O_RDONLY | O_CLOEXEC);
        if (fifo >= 0) {
            close(fifo);
        }
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

__attribute__((noinline)) void SleepUntilTheEnd() {
    const std::string order = "pedido";
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(order.size()));
    }
}

// The program waits in its event loop for whatever another process sends it, and so does a
// thread of its own.
int WaitForSignals() {
    std::thread([] {
        std::printf("idle thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
        std::fflush(stdout);
        SleepUntilTheEnd();
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PrintThread();
    return QCoreApplication::exec();
}

int Run(const std::string& fault, const std::string& where) {
    if (fault == "plugins") {
        return LoadPlugins(where.c_str());
    }
    if (fault == "freeze") {
        return FreezeAfterSwitching(where);
    }
    if (fault == "freeze_on_fifo") {
        return FreezeOnFifo();
    }
    if (fault == "wait_for_signals") {
        return WaitForSignals();
    }
    if (fault == "abort_with_second_fault") {
        return AbortWithSecondFault();
    }
    if (fault == "threads_in_handlers") {
        return FailWhileThreadsSitInHandlers();
    }
    if (fault == "forks") {
        return ForkWhileAllocating();
    }
    // An exception of an event handler the report calls is dropped; the report goes on.
    std::optional<zivovaduv::TZivovaDuv> component;
    if (fault == "handler_throws" || fault == "handler_faults") {
        component.emplace();
        component->OnExceptionNotify = [fault](zivovaduv::TZivovaDuvExceptionRecord&, bool&) {
            fault == "handler_throws" ? NotifyHandlerThrows() : NotifyHandlerFaults();
        };
        return Run("uncaught", where);
    }
    if (fault == "log_nearly_full") {
        LimitLogGrowth();
        return Run("uncaught", where);
    }
    // The program's handler of the report's actions ends the program, through exit, as the
    // report is about to be saved.
    if (fault == "exit_in_handler") {
        component.emplace();
        component->OnExceptionActionNotify = [](zivovaduv::TZivovaDuvExceptionRecord&,
                                                zivovaduv::TZivovaDuvActionType action, bool&) {
            if (action == zivovaduv::TZivovaDuvActionType::atSavingLogFile) {
                std::exit(3);
            }
        };
        return Run("uncaught", where);
    }
    // Another thread aborts while the report of the exception waits on its dialog.
    if (fault == "abort_during_report") {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            PrintThread();
            AbortProgram();
        }).detach();
        return Run("uncaught", where);
    }
    // So is one of an event the main thread's message pump handles while it waits for the
    // report's dialog.
    if (fault == "pump_throws") {
        QTimer::singleShot(700, [] { NotifyHandlerThrows(); });
        return Run("uncaught", where);
    }
    const auto found = kFaults.find(fault);
    if (found == kFaults.end()) {
        std::printf("unknown fault %s\n", fault.c_str());
        return 2;
    }
    const std::function<void()> provoke = found->second;
    if (where == "main") {
        PrintThread();
        provoke();
    } else if (where == "std_thread") {
        std::thread([&] {
            PrintThread();
            provoke();
        }).join();
    } else if (where == "qthread") {
        TCaseThread thread(provoke);
        thread.start();
        thread.wait();
    } else if (where == "qt_callback") {
        QTimer::singleShot(0, [&] {
            PrintThread();
            provoke();
        });
        // Asked again and again: a request to quit that comes while a report's dialog waits
        // is dropped, as the clerk's clicks are.
        QTimer quit;
        QObject::connect(&quit, &QTimer::timeout, [] { QCoreApplication::quit(); });
        quit.start(200);
        return QCoreApplication::exec();
    } else if (where == "forked_child") {
        return InForkedChild(provoke);
    } else {
        std::printf("unknown place %s\n", where.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    velkoran::ProgramStart start(argc, argv);
    velkoran::RouteTerminationSignals(start.Application());
    if (argc < 3) {
        return 2;
    }
    // With "second_fault" the first report's notify event makes another thread fault.
    std::optional<zivovaduv::TZivovaDuv> notified;
    if (argc > 3 && std::string(argv[3]) == "second_fault") {
        StartSecondFaultThread();
        notified.emplace();
        notified->OnExceptionNotify = [](zivovaduv::TZivovaDuvExceptionRecord&, bool&) {
            FaultSoon();
        };
    }
    return Run(argv[1], argv[2]);
}
