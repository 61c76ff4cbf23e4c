// Real child processes made as the program is made, crashed over a table of faults and places,
// without a report dialog and with one that is answered only after the capture deadline has
// passed. Every run ends as the fault ends it, in bounded time, with exactly one report of
// the fault in the log: its class, the thread it happened in, and, as the first frame of the
// program's own code, the routine that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include "tests/integration/zd_crash/crash_child.h"
#include "tests/support/file_text.h"
#include "tests/support/sanitizer_build.h"

namespace zivovaduv::crash {
namespace {

constexpr int kAborted = 128 + SIGABRT;
constexpr int kSegmentationFault = 128 + SIGSEGV;
// The capture deadline these runs are given, and the time the viewer's scripted user takes to
// answer the dialog: longer than the deadline.
constexpr char kCaptureTimeout[] = "CaptureTimeout=1";
constexpr char kLateAnswer[] = "wait:2500;click:ctl1001";
constexpr auto kRunLimit = std::chrono::seconds(40);

// A row of the program's own code: its routine, source file and line.
struct TOwnRow {
    std::string Routine;
    std::string Unit;
    std::uint32_t Line = 0;
};

struct TCrashCase {
    std::string Fault;
    std::string Where;
    int Status;
    std::string Class;
    std::string Routine;  // the first routine of the program's own code in the report
    // For a fault in inlined code, the first rows of the program's own code: the inlined
    // routine, then each routine it was inlined into, at the line of its call.
    std::vector<TOwnRow> InlineChain = {};
};

// The program's faults, each in its own routine, in each place they can happen.
std::vector<TCrashCase> Cases() {
    struct TFault {
        const char* Name;
        const char* Class;
        const char* Routine;
        // Where a handler of the program's event dispatch reports it and the program goes on.
        bool CaughtInCallback;
        bool Fatal;  // ends the program with its signal, whatever catches
    };
    const TFault faults[] = {
        {"null_read", "EAccessViolation", "NullRead", true, false},
        {"null_write", "EAccessViolation", "NullWrite", true, false},
        {"divide_by_zero", "EDivByZero", "DivideByZero", true, false},
        {"illegal_instruction", "EExternalException", "IllegalInstruction", true, false},
        {"abort", "EExternalException", "AbortProgram", false, true},
        {"stack_overflow", "EStackOverflow", "OverflowStack", false, true},
        {"uncaught", "EOrderError", "ThrowUncaught", true, false},
        {"noexcept", "EOrderError", "ThrowUncaught", false, false},
        // The allocation that fails is the first routine of the program's own code in the
        // report: the leak catcher's.
        {"out_of_memory", "bad_alloc", "NewBlock", true, false},
        // The process has no descriptor left to open a file with.
        {"no_descriptors_uncaught", "EOrderError", "ThrowUncaught", true, false},
        {"no_descriptors_abort", "EExternalException", "AbortProgram", false, true},
    };
    std::vector<TCrashCase> cases;
    for (const TFault& fault : faults) {
        // Built with the sanitizers, their own allocator ends the program when memory runs
        // out, before anything is thrown; and without a descriptor their check of an object's
        // type cannot test whether memory is readable (it uses a pipe), so the exception the
        // program throws counts as a broken object.
        const std::string name = fault.Name;
        if (velkoran::testing::kSanitizerBuild &&
            (name == "out_of_memory" || name == "no_descriptors_uncaught")) {
            std::printf("%s: skipped under the sanitizers: %s\n", fault.Name,
                        velkoran::testing::kCrashesOnPurpose);
            continue;
        }
        const int ended =
            std::string(fault.Name) == "stack_overflow" ? kSegmentationFault : kAborted;
        for (const char* where : {"main", "std_thread", "qthread", "qt_callback", "forked_child"}) {
            const bool goesOn = std::string(where) == "qt_callback" && fault.CaughtInCallback;
            cases.push_back({fault.Name, where, goesOn ? 0 : ended, fault.Class, fault.Routine});
        }
    }
    // The program's libraries given an object that is not there, and the report worker faulting
    // on the exception it reports (that exception's report stands). Built with the sanitizers,
    // the libraries stop at the undefined behaviour before the fault.
    if (velkoran::testing::kSanitizerBuild) {
        std::printf("the libraries' own faults: skipped under the sanitizers: %s\n",
                    velkoran::testing::kCrashesOnPurpose);
    } else {
        cases.push_back({"ui_null_read", "main", kAborted, "EAccessViolation", "CheckSellerName"});
        cases.push_back({"data_null_read", "main", kAborted, "EAccessViolation", "ValueOf"});
        cases.push_back({"framework_null_read", "main", kAborted, "EAccessViolation", "Close"});
        cases.push_back({"broken_message", "main", kSegmentationFault, "EBrokenMessage",
                         "ThrowWithBrokenMessage"});
        cases.push_back(
            {"inlined_null_read",
             "main",
             kAborted,
             "EAccessViolation",
             "Active",
             {{"Active", "client_dataset.h",
               velkoran::test::SourceLineOf("framework/client_dataset.h",
                                            "bool Active() const override")},
              {"SearchFoundItems", "shown_order.cpp",
               velkoran::test::SourceLineOf("data/rules/shown_order.cpp", "DM->ITENS.Active()")}}});
    }
    // The C library faults while it holds the lock of the standard output.
    cases.push_back({"locked_output", "main", kSegmentationFault, "EAccessViolation",
                     "PrintWhileOutputLocked"});
    return cases;
}

struct TOutcome {
    bool Started = false;
    std::optional<int> Status;
    std::chrono::milliseconds Elapsed{0};
    std::string Output;
    std::string Log;
    std::string InternalLog;
    std::string Program;
};

TOutcome RunCase(const TCrashCase& crash, bool dialog) {
    TCrashChild child(crash.Fault + "_" + crash.Where + (dialog ? "_dialog" : ""),
                      {dialog ? "DialogType=2" : "DialogType=0", "EmailSendMode=0",
                       "FreezeActivate=0", kCaptureTimeout});
    TOutcome outcome;
    outcome.Started = child.Start({crash.Fault, crash.Where}, dialog ? kLateAnswer : "");
    if (!outcome.Started) {
        return outcome;
    }
    outcome.Status = child.Wait(kRunLimit);
    outcome.Elapsed = child.Elapsed();
    outcome.Output = child.Output();
    outcome.Log = child.Log();
    outcome.InternalLog = child.InternalLog();
    outcome.Program = child.Program().string();
    // The program's file is gone with its folder; the routine names are read while it is here.
    for (TLoggedReport& report : LoggedReports(outcome.Log)) {
        for (TLoggedReport::TRow& row : report.ExceptionThreadRows) {
            if (row.Module == "velkoran" && row.Procedure.rfind('+', 0) == 0) {
                outcome.Program +=
                    "\n" + row.Procedure + "=" + RoutinesAt(child.Program(), row.Procedure);
            }
        }
    }
    return outcome;
}

// The thread the case printed last before it failed.
pid_t FailingThread(const std::string& output) {
    const std::size_t at = output.rfind("thread ");
    return at == std::string::npos ? 0 : std::stoi(output.substr(at + 7));
}

// The rows of the program's own code, innermost first; a minimal report names them by their
// offsets, which the run resolved.
std::vector<std::string> OwnRoutines(const TLoggedReport& report, const std::string& resolved) {
    std::vector<std::string> routines;
    for (const TLoggedReport::TRow& row : report.ExceptionThreadRows) {
        if (row.Module != "velkoran") {
            continue;
        }
        const std::size_t at = resolved.find("\n" + row.Procedure + "=");
        routines.push_back(row.Procedure.rfind('+', 0) != 0 || at == std::string::npos
                               ? row.Procedure
                               : resolved.substr(at, resolved.find("\n+", at + 1) - at));
    }
    return routines;
}

// The faulting routine is the first row of the program's own code. A fault inside the C
// library (its abort, its printf) is the exception: the library's frames, above the faulting
// routine's, leave words of earlier calls unset, and the scan of the stack lists every word
// that looks like a return address; so there the routine need only be among the program's
// rows.
bool NamesTheFaultingRoutine(const TCrashCase& crash, const std::vector<std::string>& routines) {
    const auto names = [&](const std::string& routine) {
        return routine.find(crash.Routine) != std::string::npos;
    };
    if (crash.Routine == "AbortProgram" || crash.Fault == "locked_output") {
        return std::any_of(routines.begin(), routines.end(), names);
    }
    return !routines.empty() && names(routines.front());
}

// The program's first rows, of the inlined routine and of those it was inlined into, name
// each routine with its file and line.
bool ShowsTheInlineChain(const TCrashCase& crash, const TLoggedReport& report) {
    std::vector<TOwnRow> rows;
    for (const TLoggedReport::TRow& row : report.ExceptionThreadRows) {
        if (row.Module == "velkoran" && rows.size() < crash.InlineChain.size()) {
            rows.push_back(
                {row.Procedure, row.Unit, static_cast<std::uint32_t>(std::atoi(row.Line.c_str()))});
        }
    }
    return rows.size() == crash.InlineChain.size() &&
           std::equal(rows.begin(), rows.end(), crash.InlineChain.begin(),
                      [](const TOwnRow& shown, const TOwnRow& expected) {
                          return shown.Routine.find(expected.Routine) != std::string::npos &&
                                 shown.Unit == expected.Unit && shown.Line == expected.Line &&
                                 expected.Line != 0;
                      });
}

class CrashTable : public testing::TestWithParam<bool> {};

TEST_P(CrashTable, EveryFaultEndsInTimeWithOneReportOfIt) {
    const bool dialog = GetParam();
    const std::vector<TCrashCase> cases = Cases();
    // The runs are independent processes; a few at a time keep the table quick.
    constexpr std::size_t kAtOnce = 6;
    std::vector<TOutcome> outcomes(cases.size());
    for (std::size_t first = 0; first < cases.size(); first += kAtOnce) {
        std::vector<std::future<TOutcome>> batch;
        for (std::size_t i = first; i < std::min(first + kAtOnce, cases.size()); ++i) {
            batch.push_back(std::async(std::launch::async, RunCase, cases[i], dialog));
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            outcomes[first + i] = batch[i].get();
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCrashCase& crash = cases[i];
        const TOutcome& outcome = outcomes[i];
        SCOPED_TRACE(crash.Fault + " in " + crash.Where + "\n" + outcome.Output);
        ASSERT_TRUE(outcome.Started);
        ASSERT_TRUE(outcome.Status.has_value()) << "still running after the limit";
        EXPECT_EQ(*outcome.Status, crash.Status);
        const std::vector<TLoggedReport> reports = LoggedReports(outcome.Log);
        ASSERT_EQ(reports.size(), 1u) << "after " << outcome.Elapsed.count() << " ms\nlog:\n"
                                      << outcome.Log << "\ninternal-error log:\n"
                                      << outcome.InternalLog;
        const TLoggedReport& report = reports.front();
        EXPECT_EQ(report.Type, crash.Class);
        EXPECT_NE(report.ExceptionThread, 0);
        EXPECT_EQ(report.ExceptionThread, FailingThread(outcome.Output)) << report.Text;
        EXPECT_TRUE(NamesTheFaultingRoutine(crash, OwnRoutines(report, outcome.Program)))
            << report.Text;
        // A fault the event loop's handler reports and the program survives lists its stack
        // past that handler, down to main.
        if (crash.Status == 0) {
            const std::vector<std::string> routines = OwnRoutines(report, outcome.Program);
            EXPECT_NE(std::find(routines.begin(), routines.end(), "main"), routines.end())
                << report.Text;
        }
        if (!crash.InlineChain.empty()) {
            EXPECT_TRUE(ShowsTheInlineChain(crash, report)) << report.Text;
        }
        // Only a failure of the library itself goes to its internal-error log, and there it
        // names the exception it was reporting. Memory that ran out may fail the full report
        // too; its minimal report stands then.
        if (crash.Fault == "out_of_memory") {
            continue;
        }
        EXPECT_EQ(outcome.InternalLog.find("LastExcept: " + crash.Class) != std::string::npos,
                  crash.Fault == "broken_message")
            << outcome.InternalLog;
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, CrashTable, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("AnsweredAfterTheDeadline")
                                               : std::string("None");
                         });

}  // namespace
}  // namespace zivovaduv::crash
