// Every road a report takes (an error the program handled, a frozen main window, a fault that
// ends the program, a signal another process sends), crossed with what becomes of its dialog
// (none shown, the process killed while it waits, the program asked to end while it waits,
// answered), and with another thread faulting within 10 ms of the first error or not: the
// report is in the log, with its message, before anyone is asked anything; a kill leaves it
// there; a request to end is served in bounded time; each error is one item; and every thread
// that faulted is in the report with its own fault and stack.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <future>

#include "tests/integration/zd_crash/crash_child.h"

namespace zivovaduv::crash {
namespace {

using std::chrono::seconds;

enum class TRoad { Handled, Freeze, Fatal, Sent };
enum class TDialog { None, Killed, Terminated, Answered };

std::vector<pid_t> ThreadsOf(pid_t process) {
    std::vector<pid_t> threads;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
        threads.push_back(std::stoi(task.path().filename().string()));
    }
    return threads;
}

// Whether Thread blocks SIGTERM: of a program made as the order-entry program is, only the
// library's standby worker does.
bool BlocksTermination(pid_t process, pid_t thread) {
    std::istringstream status(ReadText("/proc/" + std::to_string(process) + "/task/" +
                                       std::to_string(thread) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0) {
            return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
        }
    }
    return false;
}

struct TRoadCase {
    TRoad Road;
    TDialog Dialog;
    // Another thread faults within 10 ms of the first (on the roads of faults).
    bool SecondFault = false;
};

// A thread that faults, the fault's message (the start of it) and, when the thread's routine
// is known, a routine its stack must show.
struct TFaultingThread {
    pid_t Thread = 0;
    std::string Message;
    std::string Routine;
};

struct TRoadOf {
    const char* Name;
    const char* Fault;
    const char* Where;
    int Status;  // when it ends as its road ends it
    const char* Class;
    const char* Message;  // what "2.6 Message" begins with
};

TRoadOf Describe(TRoad road) {
    switch (road) {
        case TRoad::Handled:
            return {"handled", "uncaught", "qt_callback", 0, "EOrderError", "pedido sem itens"};
        case TRoad::Freeze:
            return {"freeze", "freeze_on_fifo",     "main",
                    0,        "EFrozenApplication", "The application seems to be frozen."};
        case TRoad::Fatal:
            return {"fatal",
                    "abort",
                    "main",
                    128 + SIGABRT,
                    "EExternalException",
                    "Abnormal program termination"};
        case TRoad::Sent:
            return {"sent",        "wait_for_signals",   "main",
                    128 + SIGSEGV, "EExternalException", "Signal SIGSEGV sent by process"};
    }
    return {};
}

const char* DialogName(TDialog dialog) {
    switch (dialog) {
        case TDialog::None:
            return "no_dialog";
        case TDialog::Killed:
            return "killed_in_dialog";
        case TDialog::Terminated:
            return "terminated_in_dialog";
        case TDialog::Answered:
            return "answered";
    }
    return "";
}

bool Exists(const fs::path& file) {
    std::error_code error;
    return fs::exists(file, error);
}

// The line "thread <id>" the case prints when its road begins.
bool Began(const TCrashChild& child) {
    const std::string output = child.Output();
    return output.rfind("thread ", 0) == 0 || output.find("\nthread ") != std::string::npos;
}

// Ends a frozen main thread: the other end of its FIFO opens and closes.
void ThawFreeze(const fs::path& fifo) {
    const int end = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (end >= 0) {
        close(end);
    }
}

// The part of a report's call stacks under the heading of Thread's stack.
std::string ThreadSection(const std::string& report, pid_t thread) {
    const std::size_t at = report.find("Thread: ID=" + std::to_string(thread) + ";");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t end =
        std::min(report.find("Thread: ID=", at + 1), report.find("\r\n\r\n", at));
    return report.substr(at, end - at);
}

// Each faulting thread is in the report with its own fault and its own stack: the thread the
// report is about by its message, any other by the fault's row in its section.
std::string FaultingThreadsNamed(const TLoggedReport& report,
                                 const std::vector<TFaultingThread>& threads) {
    std::string failure;
    for (const TFaultingThread& thread : threads) {
        const std::string section = ThreadSection(report.Text, thread.Thread);
        const bool named = thread.Thread == report.ExceptionThread
                               ? report.Message.rfind(thread.Message, 0) == 0
                               : section.find(": " + thread.Message) != std::string::npos;
        if (!named || section.find(thread.Routine) == std::string::npos) {
            failure += "thread " + std::to_string(thread.Thread) + " (" + thread.Message +
                       ") not named with its own stack:\n" + section + "\n";
        }
    }
    return failure;
}

// Each item of a log as its type, message and note.
std::string Summary(const std::string& log) {
    std::string summary;
    for (const TLoggedReport& report : LoggedReports(log)) {
        summary +=
            report.Type + ": " + report.Message + " (" + FieldValue(report.Text, "2.10") + ")\n";
    }
    return summary;
}

// Runs one row and checks it; the failure says what did not hold.
std::string RunRow(const TRoadCase& row) {
    const TRoadOf road = Describe(row.Road);
    const bool dialog = row.Dialog != TDialog::None;
    TCrashChild child(
        std::string("road_") + road.Name + "_" + DialogName(row.Dialog) +
            (row.SecondFault ? "_second_fault" : ""),
        {dialog ? "DialogType=2" : "DialogType=0", "EmailSendMode=0",
         row.Road == TRoad::Freeze ? "FreezeActivate=1" : "FreezeActivate=0", "FreezeTimeout=1"});
    const fs::path folder = child.Program().parent_path();
    const fs::path fifo = folder / "freeze.fifo";
    const fs::path shown = folder / "dialog_shown.txt";
    if (row.Road == TRoad::Freeze && mkfifo(fifo.c_str(), 0600) != 0) {
        return "no FIFO";
    }
    std::string script;
    if (dialog) {
        script = "note:" + shown.string();
        if (row.Dialog == TDialog::Answered) {
            script += ";wait:2000;click:ctl1001";
        }
    }
    const bool abortWithSecondFault = row.SecondFault && row.Road == TRoad::Fatal;
    // On the roads of errors the program goes on from, the second fault comes from a thread the
    // first report's notify event starts.
    const bool twoErrors =
        row.SecondFault && (row.Road == TRoad::Handled || row.Road == TRoad::Freeze);
    std::vector<std::string> arguments = {
        abortWithSecondFault ? "abort_with_second_fault" : road.Fault, road.Where};
    if (twoErrors) {
        arguments.push_back("second_fault");
    }
    if (!child.Start(arguments, script)) {
        return "not started";
    }
    if (!WaitFor([&] { return Began(child); }, seconds(30))) {
        return "the road never began";
    }
    std::vector<TFaultingThread> faulting;
    if (abortWithSecondFault) {
        WaitFor([&] { return child.Output().find("second fault in ") != std::string::npos; },
                seconds(10));
        const std::string output = child.Output();
        const std::size_t second = output.find("second fault in ");
        faulting = {{child.Pid(), road.Message, "AbortProgram"},
                    {second == std::string::npos ? 0 : std::stoi(output.substr(second + 16)),
                     "Access violation", "FaultInLibrary"}};
    }
    if (row.Road == TRoad::Sent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (row.SecondFault) {
            // To the main thread, and at once to another of the program's threads.
            const std::string output = child.Output();
            const std::size_t idle = output.find("idle thread ");
            const pid_t other = idle == std::string::npos ? 0 : std::stoi(output.substr(idle + 12));
            syscall(SYS_tgkill, child.Pid(), child.Pid(), SIGSEGV);
            syscall(SYS_tgkill, child.Pid(), other, SIGBUS);
            faulting = {{child.Pid(), road.Message, "QCoreApplication::exec"},
                        {other, "Signal SIGBUS sent by process", "nanosleep"}};
        } else {
            kill(child.Pid(), SIGSEGV);
        }
    }
    // With a second fault either fault may be the one the report is about.
    // One item per error: with two errors, each once (the second's may still be on its way
    // while the first one's dialog shows).
    const auto logged = [&](bool atTheEnd) {
        const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
        const auto count = [&](const std::string& type, const std::string& message) {
            return std::count_if(reports.begin(), reports.end(), [&](const TLoggedReport& item) {
                return item.Type == type && item.Message.rfind(message, 0) == 0;
            });
        };
        if (twoErrors) {
            return count(road.Class, road.Message) == 1 &&
                   (atTheEnd ? reports.size() == 2 && count("EAccessViolation", "Access") == 1
                             : reports.size() <= 2);
        }
        return reports.size() == 1 && !reports.front().Message.empty() &&
               (row.SecondFault || count(road.Class, road.Message) == 1);
    };
    std::string failure;
    if (dialog) {
        if (!WaitFor([&] { return Exists(shown); }, seconds(30))) {
            return "the dialog never showed";
        }
        if (!logged(false)) {
            failure += "not in the log, with its message, while the dialog shows\n";
        }
    } else if (!WaitFor([&] { return logged(false); }, seconds(30))) {
        failure += "never in the log\n";
    }
    std::optional<int> status;
    switch (row.Dialog) {
        case TDialog::Killed:
            kill(child.Pid(), SIGKILL);
            status = child.Wait(seconds(30));
            break;
        case TDialog::Terminated:
            kill(child.Pid(), SIGTERM);
            status = child.Wait(seconds(10));
            if (!status) {
                failure += "still running 10 s after SIGTERM\n";
            }
            break;
        case TDialog::None:
        case TDialog::Answered:
            if (row.Road == TRoad::Freeze) {
                // The answer comes while the main thread is still frozen.
                if (row.Dialog == TDialog::Answered) {
                    std::this_thread::sleep_for(seconds(3));
                }
                ThawFreeze(fifo);
            }
            status = child.Wait(seconds(40));
            if (!status) {
                failure += "did not end\n";
            } else if (*status != road.Status && !row.SecondFault) {
                failure += "ended with " + std::to_string(*status) + "\n";
            }
            break;
    }
    child.Kill();
    if (!logged(true)) {
        failure += "the log does not hold one report of each error, with its message\n";
    } else if (!twoErrors) {
        failure += FaultingThreadsNamed(LoggedReports(child.Log()).front(), faulting);
    }
    return failure.empty() ? failure : failure + "log:\n" + Summary(child.Log());
}

TEST(ReportRoads, EveryReportIsLoggedBeforeItsDialogAndSurvivesTheEnd) {
    std::vector<TRoadCase> rows;
    for (const TRoad road : {TRoad::Handled, TRoad::Freeze, TRoad::Fatal, TRoad::Sent}) {
        for (const TDialog dialog :
             {TDialog::None, TDialog::Killed, TDialog::Terminated, TDialog::Answered}) {
            rows.push_back({road, dialog});
            rows.push_back({road, dialog, true});
        }
    }
    // The runs are independent processes; a few at a time keep the table quick.
    constexpr std::size_t kAtOnce = 6;
    std::vector<std::string> failures(rows.size());
    for (std::size_t first = 0; first < rows.size(); first += kAtOnce) {
        std::vector<std::future<std::string>> batch;
        for (std::size_t i = first; i < std::min(first + kAtOnce, rows.size()); ++i) {
            batch.push_back(std::async(std::launch::async, RunRow, rows[i]));
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            failures[first + i] = batch[i].get();
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(failures[i], "")
            << Describe(rows[i].Road).Name << ", " << DialogName(rows[i].Dialog)
            << (rows[i].SecondFault ? ", second fault" : "");
    }
}

TEST(ReportRoads, AFaultSignalSentToTheLibrarysWorkerEndsTheProgramWithItsReport) {
    TCrashChild child("signal_to_worker", {"DialogType=0", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"wait_for_signals", "main"}));
    ASSERT_TRUE(WaitFor([&] { return Began(child); }, seconds(30)));
    std::vector<pid_t> worker;
    for (const pid_t thread : ThreadsOf(child.Pid())) {
        if (BlocksTermination(child.Pid(), thread)) {
            worker.push_back(thread);
        }
    }
    ASSERT_EQ(worker.size(), 1u);
    ASSERT_EQ(syscall(SYS_tgkill, child.Pid(), worker.front(), SIGSEGV), 0);
    EXPECT_EQ(child.Wait(seconds(30)), 128 + SIGSEGV);
    const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
    ASSERT_EQ(reports.size(), 1u) << child.Log();
    EXPECT_EQ(reports.front().Message.rfind("Signal SIGSEGV sent by process", 0), 0u)
        << child.Log();
}

}  // namespace
}  // namespace zivovaduv::crash
