// Every case of the decision program runs as a child process, in the -O0 and the -O2 build:
// the test checks how the child ended and what its sink printed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sanitizer_build.h"

extern char** environ;

namespace {

struct TChildResult {
    bool Finished = false;
    int ExitCode = -1;  // when it exited
    int Signal = 0;     // when a signal ended it
    std::vector<std::string> Lines;
};

TChildResult RunCase(const char* program, const std::string& name) {
    TChildResult result;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string caseName = name;
    char* argv[] = {const_cast<char*>(program), caseName.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return result;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{output[0], POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.Finished = std::chrono::steady_clock::now() < deadline;
    if (WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        result.Lines.push_back(line);
    }
    return result;
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

struct TCase {
    const char* Name;
    int ExitCode;  // -1 when a signal must end it
    int Signal;
    // Lines (by their beginning) that must appear in this order.
    std::vector<std::string> Lines;
    // Lines (by their beginning) that must not appear.
    std::vector<std::string> Absent;
    int UnhandledRaises;  // "raised ... handled=0" lines
    int Faults;           // "fault" lines
    // Why the case cannot run in a sanitizer build, if it cannot.
    const char* SanitizerSkip = nullptr;
};

// A fault of the processor is the sanitizers' there, not the library's.
constexpr const char* kProcessorFault = velkoran::testing::kCrashesOnPurpose;
constexpr const char* kSwitchesStacks =
    "it raises on a stack of its own making, which AddressSanitizer does not follow: it warns, "
    "and takes the padding of frames the raise unwound for an overflow";

const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        // Nothing catches: unhandled, decided before anything unwinds, reported once (the
        // abort that terminate() ends with is not reported again).
        {"raii_only",
         -1,
         SIGABRT,
         {"raised runtime_error handled=0 kind=0 count=0 result=0 snapshot=1"},
         {"cleanup"},
         1,
         0},
        {"typed_mismatch_in_catch_all",
         0,
         0,
         {"raised runtime_error handled=1 kind=1 count=1 result=0 snapshot=1", "caught", "end"},
         {"wrong clause"},
         0,
         0},
        {"base_class_clause",
         0,
         0,
         {"raised out_of_range handled=1 kind=2 count=1 result=0 snapshot=1", "caught", "end"},
         {},
         0,
         0},
        // A catch-all outside a noexcept function is never reached.
        {"through_noexcept",
         -1,
         SIGABRT,
         {"raised runtime_error handled=0 kind=0 count=0 result=0 snapshot=1"},
         {"caught"},
         1,
         0},
        {"std_thread_uncaught",
         -1,
         SIGABRT,
         {"raised runtime_error handled=0 kind=0 count=0 result=0 snapshot=1"},
         {},
         1,
         0},
        // The framework thread procedure's catch-all only ends the thread (and here the
        // process): unhandled, with its own result code.
        {"qthread_uncaught",
         -1,
         SIGABRT,
         {"raised runtime_error handled=0 kind=0 count=0 result=2 snapshot=1"},
         {},
         1,
         0},
        // The task's exception is caught by the future, then raised again by get().
        {"std_async",
         0,
         0,
         {"raised runtime_error handled=1 kind=1 count=1", "raised runtime_error handled=1 kind=2",
          "caught", "end"},
         {},
         0,
         0},
        {"null_dereference",
         0,
         0,
         {"raised EAccessViolation handled=1 kind=2 count=1 result=0 snapshot=1", "cleanup guard",
          "caught Access violation at address ", "end"},
         {"unreachable"},
         0,
         0,
         kProcessorFault},
        {"integer_division",
         0,
         0,
         {"raised EDivByZero handled=1 kind=2 count=1", "caught Division by zero", "end"},
         {},
         0,
         0,
         kProcessorFault},
        {"stack_overflow_in_worker",
         -1,
         SIGSEGV,
         {"fault signal=11 overflow=1 context=1"},
         {"end"},
         0,
         1,
         kProcessorFault},
        // A fault inside a library is not an exception of the program: captured, reported,
        // and the process ends.
        {"library_fault",
         -1,
         SIGSEGV,
         {"fault signal=11 overflow=0 context=1"},
         {"caught", "end"},
         0,
         1,
         kProcessorFault},
        {"chained_earlier_handler", 7, 0, {"fault signal=11", "earlier handler"}, {}, 0, 1},
        {"abort", -1, SIGABRT, {"fault signal=6 overflow=0 context=1"}, {"end"}, 0, 1},
        {"two_threads_fault", -1, SIGSEGV, {"fault signal=11"}, {"end"}, 0, 1, kProcessorFault},
        // The library faulting on itself never recurses and never reaches the processing: the
        // process ends.
        {"fault_inside_raise_hook", -1, SIGSEGV, {}, {"caught", "raised"}, 0, 0, kProcessorFault},
        {"fault_inside_capture", -1, SIGSEGV, {}, {"end"}, 0, 0, kProcessorFault},
        // The last raise's frames lay where the program's stack has been unmapped since: the
        // raise that repeats its entry into the hook is walked afresh, nothing is read there.
        {"raise_after_stack_shrank",
         0,
         0,
         {"raised runtime_error handled=1 kind=2 count=1 result=0 snapshot=1", "caught",
          "raised runtime_error handled=1 kind=2 count=1 result=0 snapshot=1", "caught",
          "same raising frame", "end"},
         {},
         0,
         0,
         kSwitchesStacks},
    };
    return cases;
}

class DecisionTable : public testing::TestWithParam<const char*> {};

TEST_P(DecisionTable, EveryCaseEndsAsExpected) {
    for (const TCase& c : Cases()) {
        if (c.SanitizerSkip != nullptr && velkoran::testing::kSanitizerBuild) {
            std::printf("%s: skipped under the sanitizers: %s\n", c.Name, c.SanitizerSkip);
            continue;
        }
        SCOPED_TRACE(c.Name);
        const TChildResult result = RunCase(GetParam(), c.Name);
        std::string output;
        for (const std::string& line : result.Lines) {
            output += line + "\n";
        }
        SCOPED_TRACE(output);
        ASSERT_TRUE(result.Finished);
        if (c.ExitCode >= 0) {
            EXPECT_EQ(result.ExitCode, c.ExitCode);
        } else {
            EXPECT_EQ(result.Signal, c.Signal);
        }
        std::size_t at = 0;
        for (const std::string& wanted : c.Lines) {
            while (at < result.Lines.size() && result.Lines[at].rfind(wanted, 0) != 0) {
                ++at;
            }
            EXPECT_LT(at, result.Lines.size()) << "missing or out of order: " << wanted;
        }
        for (const std::string& unwanted : c.Absent) {
            EXPECT_EQ(CountStartingWith(result.Lines, unwanted), 0) << unwanted;
        }
        int unhandled = 0;
        for (const std::string& line : result.Lines) {
            unhandled +=
                line.rfind("raised", 0) == 0 && line.find(" handled=0 ") != std::string::npos;
        }
        EXPECT_EQ(unhandled, c.UnhandledRaises);
        EXPECT_EQ(CountStartingWith(result.Lines, "fault"), c.Faults);
    }
}

INSTANTIATE_TEST_SUITE_P(Optimisation, DecisionTable,
                         testing::Values(DECISION_CASES_O0, DECISION_CASES_O2),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("O0") : std::string("O2");
                         });

}  // namespace
