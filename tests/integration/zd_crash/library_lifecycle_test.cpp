// The library in the life of a program made as the order-entry program is: switched off, it is
// as if absent; its watchdog follows its switch; the loader finds a plugin's own parts; on the
// fatal road the report is in the log before anyone is asked anything, and a viewer that stops
// answering does not hold the program up; a log without room for the whole report, or a report
// cut short by the program's own exit, still leaves its minimal one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>

#include <cstring>

#include "exception/report/log/log_file.h"
#include "exception/report/xml/log_xml.h"
#include "tests/integration/zd_crash/crash_child.h"
#include "tests/support/closed_port.h"
#include "tests/support/sanitizer_build.h"

namespace zivovaduv::crash {
namespace {

using std::chrono::seconds;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

TEST(LibrarySwitch, SwitchedOffTheProgramFailsAsIfTheLibraryWereAbsent) {
    struct TCase {
        const char* Fault;
        const char* Where;
        int Status;
    };
    // A fault kills the program with its signal, an exception nobody catches aborts it, and
    // one in an event handler is the program's own to show: no report, no dialog, no log.
    for (const TCase& c :
         {TCase{"null_write", "main", 128 + SIGSEGV}, TCase{"uncaught", "main", 128 + SIGABRT},
          TCase{"null_write", "qt_callback", 128 + SIGSEGV}}) {
        SCOPED_TRACE(std::string(c.Fault) + " in " + c.Where);
        TCrashChild child(std::string("off_") + c.Fault + "_" + c.Where,
                          {"Activated=0", "DialogType=2", "EmailSendMode=0"});
        ASSERT_TRUE(child.Start({c.Fault, c.Where}, "click:ctl1001"));
        EXPECT_EQ(child.Wait(seconds(30)), c.Status);
        EXPECT_FALSE(fs::exists(child.LibraryFolder() / "velkoran.zdl"));
        EXPECT_EQ(child.InternalLog().find("Exception : "), std::string::npos);
    }
}

TEST(Watchdog, ItsSwitchStartsAndStopsItWhileTheProgramRuns) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        TCrashChild child(on ? "watchdog_on" : "watchdog_off",
                          {"DialogType=0", "EmailSendMode=0", "FreezeTimeout=1",
                           on ? "FreezeActivate=0" : "FreezeActivate=1"});
        ASSERT_TRUE(child.Start({"freeze", on ? "on" : "off"}));
        EXPECT_EQ(child.Wait(seconds(30)), 0);
        EXPECT_EQ(Count(child.Log(), "EFrozenApplication\r\n"), on ? 1u : 0u) << child.Log();
    }
}

// The Qt platform plugin and a plugin that loads a part of its own through its own search
// path both load in the program.
TEST(Plugins, LoadThroughTheirOwnSearchPaths) {
    VELKORAN_SKIP_UNDER_SANITIZERS("their dlopen hides the plugin's search path");
    TCrashChild child("plugins", {"DialogType=0", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"plugins", RUNPATH_PLUGIN}));
    EXPECT_EQ(child.Wait(seconds(30)), 0);
    EXPECT_NE(child.Output().find("platform offscreen\n"), std::string::npos) << child.Output();
    EXPECT_NE(child.Output().find("part found\n"), std::string::npos) << child.Output();
}

// The program aborts; the dialog waits for a clerk who never answers. The report is in the
// log all the same.
TEST(FatalRoad, TheReportIsInTheLogBeforeTheDialogIsAnswered) {
    TCrashChild child("unanswered", {"DialogType=2", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"abort", "main"}));
    EXPECT_TRUE(WaitFor([&] { return LoggedReports(child.Log()).size() == 1; }, seconds(30)));
    EXPECT_TRUE(child.Running());
    ASSERT_EQ(LoggedReports(child.Log()).size(), 1u);
    EXPECT_EQ(LoggedReports(child.Log()).front().Type, "EExternalException");
}

// The log an earlier run left ends in the middle of an item (the machine lost power while it
// was written, or its disk was full), or is not text at all. The minimal report written when
// the program fails must not become the tail of what is there: the full report then takes
// its place, and the old item is read back as it was.
TEST(FatalRoad, ALogCutOffMidItemKeepsTheNewReportApart) {
    const std::string oldItem =
        "ZivovaDuv 6.0.6\r\n\r\nException:\r\n------------------\r\n"
        "  2.5 Type: EOldError\r\n\r\nCall Stack Information:\r\n------\r\n|Addr|\r\n------\r\n"
        "|0000";
    const std::string binary{'\x7f', 'E', 'L', 'F', '\0', '\xff', '\xfe', '\x01'};
    struct TCase {
        const char* Name;
        std::string OldLog;
        std::vector<std::string> Types;
    };
    for (const TCase& c :
         {TCase{"cut_mid_row", oldItem, {"EOldError", "EExternalException"}},
          TCase{"cut_after_a_line", oldItem + "\r\n", {"EOldError", "EExternalException"}},
          TCase{"binary", binary, {"EExternalException"}}}) {
        SCOPED_TRACE(c.Name);
        TCrashChild child(std::string("old_log_") + c.Name, {"DialogType=0", "EmailSendMode=0"});
        std::ofstream(child.LibraryFolder() / "velkoran.zdl", std::ios::binary) << c.OldLog;
        ASSERT_TRUE(child.Start({"abort", "main"}));
        EXPECT_EQ(child.Wait(seconds(30)), 128 + SIGABRT);
        std::vector<std::string> types;
        for (const TLoggedReport& report : LoggedReports(child.Log())) {
            types.push_back(report.Type);
        }
        EXPECT_EQ(types, c.Types) << child.Log();
        EXPECT_EQ(Count(child.Log(), "Minimal report"), 0u) << child.Log();
    }
}

// The site keeps its log elsewhere and leaves a link in the log's place: the report goes to
// the file the link points at, whole, and the link stays a link for the next one. With the
// log emptied for a new version of the program, the old version's reports go from there.
TEST(FatalRoad, ALogThatIsALinkGetsTheReportWhereItPoints) {
    struct TCase {
        const char* Name;
        const char* LogOptions;
        const char* OldVersion;
        std::vector<std::string> Types;
    };
    for (const TCase& c :
         {TCase{"kept", "LogOptions=48", "1.0.0.0", {"EOldError", "EExternalException"}},
          TCase{"emptied", "LogOptions=52", "0.9.0.0", {"EExternalException"}}}) {
        SCOPED_TRACE(c.Name);
        TCrashChild child(std::string("linked_log_") + c.Name,
                          {"DialogType=0", "EmailSendMode=0", c.LogOptions});
        const fs::path shared = child.TempFolder() / "shared.zdl";
        std::ofstream(shared, std::ios::binary)
            << "ZivovaDuv 6.0.6\r\n\r\nApplication:\r\n--\r\n  1.3 Version Number: " << c.OldVersion
            << "\r\n\r\nException:\r\n--\r\n  2.5 Type: EOldError\r\n\r\n"
               "Call Stack Information:\r\n--\r\n|Addr|\r\n\r\n\r\n\r\n";
        const fs::path link = child.LibraryFolder() / "velkoran.zdl";
        fs::create_symlink(shared, link);
        ASSERT_TRUE(child.Start({"abort", "main"}));
        EXPECT_EQ(child.Wait(seconds(30)), 128 + SIGABRT);
        EXPECT_TRUE(fs::is_symlink(link));
        const std::string log = ReadText(shared);
        std::vector<std::string> types;
        for (const TLoggedReport& report : LoggedReports(log)) {
            types.push_back(report.Type);
        }
        EXPECT_EQ(types, c.Types) << log;
        EXPECT_EQ(Count(log, "Minimal report"), 0u) << log;
    }
}

// The program is killed while its report's dialog waits: the log keeps the minimal report,
// which reads as every report does, in the log and in its XML copy for the trackers.
TEST(FatalRoad, AMinimalReportReadsAsAReportInTheXMLCopy) {
    TCrashChild child("minimal_in_xml", {"DialogType=2", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"abort", "main"}));
    ASSERT_TRUE(WaitFor([&] { return LoggedReports(child.Log()).size() == 1; }, seconds(30)));
    const pid_t pid = child.Pid();
    child.Kill();
    const TLogFile log((child.LibraryFolder() / "velkoran.zdl").string(), true);
    ASSERT_EQ(log.Count(), 1) << child.Log();
    EXPECT_EQ(log.GetItemField("2.5", 0), "EExternalException");
    const std::string xml = LogToXML(log, {});
    EXPECT_NE(xml.find("<Log Version=\"6.0.6\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Line ID=\"2.5\" Label=\"Type\" Value=\"EExternalException\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<ExceptionThread ID=\"" + std::to_string(pid)), std::string::npos) << xml;
}

// Sets or clears the mark that keeps everyone, root included, from making or removing a file
// in a folder (files already there may still be written); false when the file system or the
// user cannot.
bool MarkImmutable(const fs::path& folder, bool on) {
    const int fd = open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool marked = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (marked) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        marked = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) {
        close(fd);
    }
    return marked;
}

// The log lives in a folder where the program may write it but make no new file (a shared
// folder set up so): the report still reaches it, beside the items it held.
TEST(FatalRoad, AFolderThatTakesNoNewFileStillGetsTheReport) {
    TCrashChild child("frozen_folder", {"DialogType=0", "EmailSendMode=0"});
    std::ofstream(child.LibraryFolder() / "velkoran.zdl", std::ios::binary)
        << "ZivovaDuv 6.0.6\r\n\r\nException:\r\n--\r\n  2.5 Type: EOldError\r\n\r\n"
           "Call Stack Information:\r\n--\r\n|Addr|\r\n\r\n\r\n\r\n";
    std::ofstream(child.LibraryFolder() / "velkoran.log", std::ios::binary) << "";
    if (!MarkImmutable(child.LibraryFolder(), true)) {
        GTEST_SKIP() << "the file system or the user cannot mark a folder immutable";
    }
    // Cleared again before the child's folder is removed.
    const struct TThaw {
        fs::path Folder;
        ~TThaw() { MarkImmutable(Folder, false); }
    } thaw{child.LibraryFolder()};
    ASSERT_TRUE(child.Start({"abort", "main"}));
    EXPECT_EQ(child.Wait(seconds(30)), 128 + SIGABRT);
    std::vector<std::string> types;
    for (const TLoggedReport& report : LoggedReports(child.Log())) {
        types.push_back(report.Type);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"EOldError", "EExternalException"})) << child.Log();
    EXPECT_EQ(Count(child.Log(), "Minimal report"), 0u) << child.Log();
}

// Reports name patients: a site keeps its log from other users' eyes, or shares it with a
// group. A new report leaves the log's permissions as they were.
TEST(FatalRoad, TheLogKeepsItsPermissions) {
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::group_write}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TCrashChild child("log_permissions_" + std::to_string(static_cast<int>(mode)),
                          {"DialogType=0", "EmailSendMode=0"});
        const fs::path log = child.LibraryFolder() / "velkoran.zdl";
        std::ofstream(log, std::ios::binary) << "";
        fs::permissions(log, mode);
        ASSERT_TRUE(child.Start({"abort", "main"}));
        EXPECT_EQ(child.Wait(seconds(30)), 128 + SIGABRT);
        ASSERT_EQ(LoggedReports(child.Log()).size(), 1u) << child.Log();
        EXPECT_EQ(static_cast<int>(fs::status(log).permissions()), static_cast<int>(mode));
    }
}

// A fault's signal ends the program without its exit handlers: the files of a report it sent
// go before.
TEST(FatalRoad, AFaultThatEndsTheProgramLeavesNoTemporaryFolder) {
    const std::string port = std::to_string(velkoran::testing::ClosedLoopbackPort());
    TCrashChild child("sent", {"DialogType=0", "EmailSendMode=2", "SMTPHost=127.0.0.1",
                               "SMTPPort=" + port, "EmailRecipients=suporte@farmacia.test"});
    ASSERT_TRUE(child.Start({"abort", "main"}, "click:ctl2"));
    EXPECT_EQ(child.Wait(seconds(40)), 128 + SIGABRT);
    for (const auto& entry : fs::directory_iterator(child.TempFolder())) {
        EXPECT_NE(entry.path().filename().string().rfind("zivovaduv-", 0), 0u) << entry.path();
    }
}

// A viewer that stops (or hangs in a paint) while its dialog waits is taken for gone: the
// report is saved and the program ends as the fault ends it, on either road.
TEST(FatalRoad, AViewerThatStopsAnsweringCountsAsGone) {
    for (const char* fault : {"abort", "uncaught"}) {
        SCOPED_TRACE(fault);
        TCrashChild child(std::string("stopped_viewer_") + fault,
                          {"DialogType=2", "EmailSendMode=0"});
        ASSERT_TRUE(child.Start({fault, "main"}));
        ASSERT_TRUE(WaitFor([&] { return !child.Children().empty(); }, seconds(30)));
        // The viewer is started with the program; the dialog is up once the report waits.
        std::this_thread::sleep_for(seconds(2));
        // Held by descriptor: the program reaps the viewer it ends, and its number may then
        // belong to another process by the time this test cleans up.
        std::vector<int> viewers;
        for (const pid_t viewer : child.Children()) {
            const int handle = static_cast<int>(syscall(SYS_pidfd_open, viewer, 0));
            if (handle >= 0) {
                syscall(SYS_pidfd_send_signal, handle, SIGSTOP, nullptr, 0);
                viewers.push_back(handle);
            }
        }
        EXPECT_FALSE(viewers.empty());
        EXPECT_EQ(child.Wait(seconds(40)), 128 + SIGABRT);
        for (const int viewer : viewers) {
            syscall(SYS_pidfd_send_signal, viewer, SIGKILL, nullptr, 0);
            close(viewer);
        }
        ASSERT_EQ(LoggedReports(child.Log()).size(), 1u) << child.Log();
        EXPECT_EQ(Count(child.Log(), "Minimal report"), 0u);
    }
}

// The log's disk has room for little more than the log holds: the log cannot be written anew
// with the whole report, but the report's minimal form still goes in, and the program goes on.
TEST(LogWithoutRoom, AReportTheLogCannotTakeWholeLeavesItsMinimalReport) {
    TCrashChild child("nearly_full", {"DialogType=0", "EmailSendMode=0"});
    for (const char* fault : {"null_read", "divide_by_zero"}) {
        ASSERT_TRUE(child.Start({fault, "qt_callback"}));
        ASSERT_EQ(child.Wait(seconds(30)), 0);
    }
    ASSERT_EQ(LoggedReports(child.Log()).size(), 2u);
    ASSERT_TRUE(child.Start({"log_nearly_full", "qt_callback"}));
    EXPECT_EQ(child.Wait(seconds(30)), 0);
    const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
    ASSERT_EQ(reports.size(), 3u) << child.Log();
    EXPECT_EQ(reports.back().Type, "EOrderError");
    EXPECT_EQ(Count(child.Log(), "Minimal report"), 1u);
}

// The program's own handler of the report's actions ends it through exit as the report is
// about to be saved: the program ends as it asked, in bounded time, and the report stands in
// the log as its minimal one, with what the report knew by then (the message, the thread's
// class and priority) and a note that says when and why it is short.
TEST(ProgramExit, AReportCutShortByAnExitLeavesItsMinimalReport) {
    for (const char* where : {"main", "qt_callback"}) {
        SCOPED_TRACE(where);
        TCrashChild child(std::string("exit_in_handler_") + where,
                          {"DialogType=0", "EmailSendMode=0"});
        ASSERT_TRUE(child.Start({"exit_in_handler", where}));
        const pid_t program = child.Pid();
        EXPECT_EQ(child.Wait(seconds(30)), 3);
        const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
        ASSERT_EQ(reports.size(), 1u) << child.Log();
        const TLoggedReport& report = reports.front();
        EXPECT_EQ(report.Type, "EOrderError");
        EXPECT_EQ(report.Message, "pedido sem itens.");
        EXPECT_NE(FieldValue(report.Text, "2.10").find("when the program ended"), std::string::npos)
            << report.Text;
        EXPECT_NE(report.Text.find("Exception Thread: ID=" + std::to_string(program) +
                                   "; Priority=Normal; Class=velkoran; [Main]"),
                  std::string::npos)
            << report.Text;
    }
}

// The program's handler of the report's notify event raises, or faults: the report goes on
// (the program too), and the internal-error log says where the handler failed, on which
// exception.
TEST(EventHandlers, AFailingHandlerIsDroppedAndNotedInTheInternalErrorLog) {
    struct TCase {
        const char* Fault;
        const char* Class;
        const char* Routine;
    };
    for (const TCase& c : {TCase{"handler_throws", "EHandlerError", "NotifyHandlerThrows"},
                           TCase{"handler_faults", "EAccessViolation", "NotifyHandlerFaults"}}) {
        SCOPED_TRACE(c.Fault);
        TCrashChild child(c.Fault, {"DialogType=0", "EmailSendMode=0"});
        ASSERT_TRUE(child.Start({c.Fault, "qt_callback"}));
        EXPECT_EQ(child.Wait(seconds(30)), 0);
        const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
        ASSERT_EQ(reports.size(), 1u) << child.Log();
        EXPECT_EQ(reports.front().Type, "EOrderError");
        const std::string note = child.InternalLog();
        EXPECT_NE(note.find(std::string("Exception : ") + c.Class + "\r\n"), std::string::npos)
            << note;
        EXPECT_NE(note.find("LastExcept: EOrderError\r\n"), std::string::npos) << note;
        const std::size_t stack = note.find("Call Stack: ");
        ASSERT_NE(stack, std::string::npos) << note;
        EXPECT_NE(note.find(c.Routine, stack), std::string::npos) << note;
    }
}

// While the report's dialog waits, the main thread's message pump handles an event whose
// handler raises: dropped, noted, and the report and the program go on.
TEST(EventHandlers, AnExceptionInTheMessagePumpIsDroppedAndNoted) {
    TCrashChild child("pump_throws", {"DialogType=2", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"pump_throws", "qt_callback"}, "wait:2000;click:ctl1001"));
    EXPECT_EQ(child.Wait(seconds(30)), 0);
    const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
    ASSERT_EQ(reports.size(), 1u) << child.Log();
    EXPECT_EQ(reports.front().Type, "EOrderError");
    EXPECT_NE(child.InternalLog().find("Exception : EHandlerError\r\n"), std::string::npos)
        << child.InternalLog();
}

// Threads that sit in signal handlers of their own when the program fails are listed as not
// captured, with the reason, and the report does not wait for them.
TEST(OtherThreads, ThreadsInSignalHandlersOfTheirOwnAreListedAsNotCaptured) {
    TCrashChild child("threads_in_handlers", {"DialogType=0", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"threads_in_handlers", "main"}));
    EXPECT_EQ(child.Wait(seconds(60)), 128 + SIGABRT);
    // The handlers sleep two minutes.
    EXPECT_LT(child.Elapsed(), seconds(30));
    const std::string log = child.Log();
    const auto listed = [&](const char* label, const std::string& reason) {
        const std::size_t at = child.Output().find(label);
        if (at == std::string::npos) {
            return false;
        }
        const std::string line =
            "Thread: ID=" + std::to_string(std::stoi(child.Output().substr(at + strlen(label))));
        const std::size_t group = log.find(line);
        return group != std::string::npos &&
               log.find("(not captured: " + reason, group) < log.find("Thread: ID=", group + 1);
    };
    EXPECT_TRUE(listed("blocking thread ", "the thread blocks the capture signal")) << log;
    EXPECT_TRUE(listed("alternate stack thread ", "the thread runs on another stack")) << log;
}

// Another thread aborts while the report of an error the program handled waits on its dialog,
// which nobody answers: the program ends with the abort within the capture deadline, and the
// log holds both reports.
TEST(OtherThreads, AFaultWhileAnotherReportWaitsOnItsDialogEndsTheProgramInTime) {
    TCrashChild child("abort_during_report",
                      {"DialogType=2", "EmailSendMode=0", "CaptureTimeout=1"});
    ASSERT_TRUE(child.Start({"abort_during_report", "qt_callback"}));
    EXPECT_EQ(child.Wait(seconds(20)), 128 + SIGABRT);
    const std::vector<TLoggedReport> reports = LoggedReports(child.Log());
    ASSERT_EQ(reports.size(), 2u) << child.Log();
    EXPECT_EQ(reports[0].Type, "EOrderError");
    EXPECT_EQ(reports[1].Type, "EExternalException");
}

TEST(ForkedChildren, EndAtOnceWhileAnotherThreadAllocates) {
    TCrashChild child("forks", {"DialogType=0", "EmailSendMode=0"});
    ASSERT_TRUE(child.Start({"forks", "main"}));
    EXPECT_EQ(child.Wait(seconds(120)), 0) << child.Output();
    EXPECT_NE(child.Output().find("children late 0"), std::string::npos) << child.Output();
}

}  // namespace
}  // namespace zivovaduv::crash
