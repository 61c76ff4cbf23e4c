/*
 * Tests TLogSession writing reports into the log file named by the fixture's options. The tests
 * cover duplicate counting, the Action and Error events around a save, retries after a failed or
 * forbidden save, and several processes appending at once. Each test starts with a fresh session
 * and an empty scratch folder. textToSend is the out-parameter that the session fills with the
 * text to send.
 */
#include "exception/report/log/log_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/last_error.h"
#include "log_fixture.h"

namespace zivovaduv {
namespace {

using testing::MiniReport;
using testing::TScratchFolder;
using Action = TZivovaDuvActionType;

class LogSession : public ::testing::Test {
  protected:
    LogSession() : options("/opt/velkoran/velkoran", false) {
        options.SetOutputPath(folder.File("velkoran.zdl"));
    }
    std::string LogText() const { return folder.Read("velkoran.zdl"); }

    TScratchFolder folder;
    TZivovaDuvModuleOptions options;
    TLogSession session;
    std::string textToSend;
};

TEST_F(LogSession, RepeatedErrorRaisesTheCountAndKeepsTheFileLengthButForIt) {
    options.SetLogOptions(options.LogOptions() | kLogNoDuplicateErrors);
    session.SaveReportToLogFile(options, MiniReport("A"), textToSend, {});
    session.SaveReportToLogFile(options, MiniReport("B"), textToSend, {});
    const std::string first = LogText();

    // With duplicates off, a CheckLogDuplicate that finds "A" makes the next save only raise A's
    // count instead of adding an item.
    for (int repeat = 2; repeat <= 10; ++repeat) {
        session.CheckLogDuplicate(options, "A", true);
        EXPECT_TRUE(session.AlreadyLogged());
        session.SaveReportToLogFile(options, MiniReport("A"), textToSend, {});
    }
    const std::string counted = LogText();
    EXPECT_EQ(counted.size(), first.size() + 1) << "only the count grew, from 1 to 10";
    // Adding 13 to the match lands on the "1" of "Count  : 1", which "10" replaces, one character
    // longer.
    const std::size_t at = first.find("2.8 Count  : 1") + 13;
    EXPECT_EQ(counted, first.substr(0, at) + "10" + first.substr(at + 1));

    session.CheckLogDuplicate(options, "C", true);
    EXPECT_FALSE(session.AlreadyLogged());
    options.SetLogOptions(options.LogOptions() & ~kLogNoDuplicateErrors);
    // With the option cleared, even a logged ID is not reported as a duplicate, and the checks
    // leave the file as it was.
    session.CheckLogDuplicate(options, "A", true);
    EXPECT_FALSE(session.AlreadyLogged());
    EXPECT_EQ(LogText(), counted);
}

TEST_F(LogSession, EventsFrameTheSavingAndAHandlerMayForbidIt) {
    std::vector<std::pair<Action, bool>> calls;
    TLogEvents events;
    events.Action = [&](Action action, bool& execute) {
        calls.emplace_back(action, execute);
        if (action == Action::atSavingLogFile) {
            execute = false;
        }
    };
    events.Error = [&](Action action, bool& retry) { calls.emplace_back(action, retry); };
    options.SetAttachOptions(options.AttachOptions() | kAttachWholeLogFile);
    session.SaveReportToLogFile(options, MiniReport("A"), textToSend, events);
    // The handler's veto makes the save fail: Error reports atSavedLogFile with retry false, and
    // the Action event for atSavedLogFile still runs after it.
    EXPECT_EQ(calls, (std::vector<std::pair<Action, bool>>{{Action::atSavingLogFile, true},
                                                           {Action::atSavedLogFile, false},
                                                           {Action::atSavedLogFile, true}}));
    EXPECT_EQ(LogText(), "");
    // kAttachWholeLogFile fills textToSend with the log as it would have been written, though
    // nothing reached the file.
    EXPECT_EQ(textToSend, MiniReport("A") + "\r\n\r\n\r\n\r\n") << "the whole log, unsaved";

    calls.clear();
    options.SetSaveLogFile(false);
    session.SaveReportToLogFile(options, MiniReport("B"), textToSend, events);
    // With saving off, no event fires at all.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(LogText(), "");
}

TEST_F(LogSession, AFailedSaveIsTheLogErrorAndARetrySavesTheReportOnce) {
    // A folder where the new file would go makes the save fail, for root too.
    const std::string blocker = folder.File("velkoran.zdl." + std::to_string(getpid()) + ".tmp");
    ASSERT_TRUE(std::filesystem::create_directory(blocker));

    int errors = 0;
    TLogEvents events;
    events.Error = [&](Action action, bool& retry) {
        EXPECT_EQ(action, Action::atSavedLogFile);
        EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeLogError);
        EXPECT_EQ(LastZivovaDuvError().Message, "Log");
        if (++errors == 2) {
            std::filesystem::remove(blocker);
        }
        retry = true;
    };
    session.SaveReportToLogFile(options, MiniReport("A"), textToSend, events);
    EXPECT_EQ(errors, 2);
    // The successful retry clears the last error, and the two failed attempts leave exactly one
    // item.
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeNone);
    EXPECT_EQ(TLogFile(folder.File("velkoran.zdl"), true).Count(), 1);
}

// A handler forbids the save and then asks for a retry of it: the report is stored once.
TEST_F(LogSession, AForbiddenSaveThatIsRetriedStoresTheReportOnce) {
    session.SaveReportToLogFile(options, MiniReport("A"), textToSend, {});
    TLogEvents events;
    events.Action = [](Action action, bool& execute) {
        execute = execute && action != Action::atSavingLogFile;
    };
    int retries = 0;
    // Only the first Error asks for a retry; retries staying at 1 shows that the retried save did
    // not fail again.
    events.Error = [&](Action, bool& retry) { retry = ++retries == 1; };
    session.SaveReportToLogFile(options, MiniReport("B"), textToSend, events);
    EXPECT_EQ(retries, 1);
    TLogFile log(folder.File("velkoran.zdl"), true);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.GetItemField("2.7", 0), "A");
    EXPECT_EQ(log.GetItemField("2.7", 1), "B");
}

TEST_F(LogSession, TwoProcessesAppendingAtOnceKeepEveryItem) {
    constexpr int kProcesses = 4;
    constexpr int kReports = 25;
    // The maximum equals the number of reports, so no save trims and every item must remain.
    options.SetErrorsNumber(kProcesses * kReports);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TLogSession own;
            std::string text;
            for (int r = 0; r < kReports; ++r) {
                own.SaveReportToLogFile(
                    options, MiniReport(std::to_string(p) + "-" + std::to_string(r)), text, {});
            }
            // The exit code carries whether the child's last error was none, which the parent
            // checks below.
            _exit(LastZivovaDuvError().Code == TZivovaDuvErrorCode::eeNone ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TLogFile log(folder.File("velkoran.zdl"), true);
    ASSERT_EQ(log.Count(), kProcesses * kReports);
    std::vector<int> next(kProcesses, 0);
    // Items of different processes may interleave, but each process's items must keep the order it
    // wrote them in, which next[p] tracks.
    for (int i = 0; i < log.Count(); ++i) {
        const std::string id = log.GetItemField("2.7", i);
        const int p = std::stoi(id.substr(0, id.find('-')));
        EXPECT_EQ(id, std::to_string(p) + "-" + std::to_string(next[p]++))
            << "in order per process";
    }
    // No temporary file is left once every save has finished.
    EXPECT_FALSE(std::filesystem::exists(folder.File("velkoran.zdl.tmp")));
}

}  // namespace
}  // namespace zivovaduv
