/*
 * Checks the report's decision functions one rule at a time: sending, display mode per program
 * kind, bringing the application forward, early and late thread suspension, exception filter
 * lookup, and cleaning and exporting report texts. Each test changes one TZivovaDuvModuleOptions
 * through its setters and checks the answer after each change, so later checks depend on settings
 * left by earlier lines. The last two tests change the process environment, and the final one
 * starts a child process to show that environment still works.
 */
#include "exception/report/text/report_decisions.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "exception/base/errors.h"
#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"

namespace zivovaduv {
namespace {

TEST(ReportDecisions, SendingAndDisplay) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    // With the web send mode set, the expectations show that a true second argument (a repeat
    // already logged) vetoes sending, and so does a false third argument until the dialog type is
    // set to 0.
    EXPECT_FALSE(ShouldSendReport(options, false, true)) << "nothing set up to send";
    options.SetWebSendMode(1);
    EXPECT_TRUE(ShouldSendReport(options, false, true));
    EXPECT_FALSE(ShouldSendReport(options, true, true)) << "a repeat already logged";
    EXPECT_FALSE(ShouldSendReport(options, false, false));
    options.SetDialogType(0);
    EXPECT_TRUE(ShouldSendReport(options, false, false)) << "no dialog asks";

    // Option 0 follows the program kind (GUI 0, Console 1, WebServer 2), option 1 gives 1 for
    // Console but 0 for WebServer, option 2 gives 2 even for GUI, and 7 gives 0.
    const struct {
        int option;
        TProgramKind kind;
        int mode;
    } modes[] = {
        {0, TProgramKind::GUI, 0},       {0, TProgramKind::Console, 1},
        {0, TProgramKind::WebServer, 2}, {1, TProgramKind::Console, 1},
        {1, TProgramKind::WebServer, 0}, {2, TProgramKind::GUI, 2},
        {7, TProgramKind::Console, 0},
    };
    for (const auto& m : modes) {
        EXPECT_EQ(GetExceptionDisplayMode(m.option, m.kind), m.mode) << m.option;
    }

    // These checks run with web send mode 1 and dialog type 0 still set from above; a GUI program
    // is brought forward only when the last argument is true, a console program not even then.
    EXPECT_FALSE(ShouldActivateApplication(options, 0, TProgramKind::GUI, false));
    EXPECT_TRUE(ShouldActivateApplication(options, 0, TProgramKind::GUI, true)) << "screenshot";
    EXPECT_FALSE(ShouldActivateApplication(options, 0, TProgramKind::Console, true));
    options.SetAttachOptions(0);
    EXPECT_FALSE(ShouldActivateApplication(options, 0, TProgramKind::GUI, true));
    options.SetDialogType(2);
    EXPECT_TRUE(ShouldActivateApplication(options, 1, TProgramKind::GUI, false));
}

TEST(ReportDecisions, WhichThreadsAreHeld) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    // Each row sets both bit sets, gives the two flags passed to the suspend checks and expects
    // the early and late answers; adding kThreadKeepMainRunning drops the late hold only for the
    // row whose first flag is true.
    const struct {
        std::uint8_t stack;
        std::uint16_t thread;
        bool main, exception, early, late;
    } cases[] = {
        {kStackExceptionThreads, 0, true, false, true, false},
        {kStackExceptionThreads, 0, false, false, false, false},
        {kStackOtherThreads, kThreadHoldOtherThreads, false, false, true, true},
        {0, kThreadHoldExceptionThreads, true, false, false, true},
        {0, kThreadHoldExceptionThreads | kThreadKeepMainRunning, true, false, false, false},
        {0, kThreadHoldExceptionThreads | kThreadKeepMainRunning, false, true, false, true},
    };
    for (const auto& c : cases) {
        // Both setters replace the whole bit set, so no row inherits bits from the row before.
        options.SetStackOptions(c.stack);
        options.SetThreadOptions(c.thread);
        EXPECT_EQ(ShouldSuspendThread(options, c.main, c.exception), c.early);
        EXPECT_EQ(ShouldSuspendThreadLate(options, c.main, c.exception), c.late);
    }
}

TEST(ReportDecisions, ExceptionFilterByClassAncestryAndHandlerKind) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    // Filters get indices 0, 1 and 2 in the order added; the third argument of FindExceptionFilter
    // decides which can match, since EAbort reaches the Exception filter only when it is false.
    options.ExceptionsFilters().Add({false, "EAbort", "", 0, 0, 0, 0});
    options.ExceptionsFilters().Add({true, "EZivovaDuvError", "", 1, 0, 0, 0});
    options.ExceptionsFilters().Add({true, "Exception", "", 2, 0, 0, 0});
    EXPECT_EQ(FindExceptionFilter(options, typeid(EAbort), true), -1) << "inactive";
    EXPECT_EQ(FindExceptionFilter(options, typeid(EAbort), false), 2) << "ancestor";
    EXPECT_EQ(FindExceptionFilter(options, typeid(EZivovaDuvError), true), 1);
    EXPECT_EQ(FindExceptionFilter(options, typeid(std::runtime_error), true), -1);
}

TEST(ReportDecisions, ControlCharactersAndChangedModules) {
    // The explicit length of 9 keeps the embedded NUL; tab, NUL and 0x1F become spaces while the
    // CR LF pair stays.
    EXPECT_EQ(ReplaceControlChars(std::string("a\tb\r\nc\0d\x1F", 9)), "a b\r\nc d ");
    std::vector<TReportModuleInfo> modules = {{1, "/nonexistent/x.so", "", "", 0, 0},
                                              {2, "/proc/self/exe", "", "", 0, 1}};
    RemoveChangedModules(modules);
    EXPECT_TRUE(modules.empty());
}

TEST(ReportDecisions, EnvironmentVariablesForTheTexts) {
    SetReportEnvironmentVariables(
        {"velkoran", "VELKORAN - PedidosK", "1.0.0.0", "libx.so", "", "2.1", "Boom.", "report"});
    const std::pair<const char*, const char*> expected[] = {
        {"_MainModuleName", "velkoran"}, {"_MainModuleDesc", "VELKORAN - PedidosK"},
        {"_MainModuleVer", "1.0.0.0"},   {"_ExceptModuleName", "libx.so"},
        {"_ExceptModuleDesc", ""},       {"_ExceptModuleVer", "2.1"},
        {"_ExceptMsg", "Boom."},         {"_BugReport", "report"},
        {"_LineBreak", "\r\n"},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_NE(std::getenv(name), nullptr) << name;
        EXPECT_STREQ(std::getenv(name), value);
    }
}

// A report text longer than an environment string may be is not set: with it, no program
// could be started by the process any more.
TEST(ReportDecisions, ALongReportLeavesProgramsStartable) {
    // This short call leaves a _BugReport value in place, so the oversized call below must remove
    // it, not just skip setting it.
    SetReportEnvironmentVariables({"velkoran", "", "", "", "", "", "Boom.", "earlier report"});
    SetReportEnvironmentVariables(
        {"velkoran", "", "", "", "", "", "Boom.", std::string(300 * 1024, 'r')});
    EXPECT_EQ(std::getenv("_BugReport"), nullptr);
    EXPECT_STREQ(std::getenv("_ExceptMsg"), "Boom.");
    char program[] = "true";
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    // The child gets the current environ, so an entry the system refuses would make this spawn
    // fail.
    ASSERT_EQ(posix_spawnp(&pid, program, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zivovaduv
