/*
 * Tests the base module options class: when its change hook runs, how nested BeginUpdate and
 * EndUpdate defer it, how filter list edits reach the owner, and what Assign copies. It also
 * covers the defaults, the default texts, environment expansion in texts, log file naming and
 * saving to a file. CountingOptions overrides the protected DoChange hook to count calls, so tests
 * see exactly when a change is announced.
 */
#include "exception/base/options/module_options.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "exception/base/errors.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/paths.h"
#include "options_fixture.h"

namespace zivovaduv {
namespace {

using testing::ExpectSameSettings;
using testing::SetEverything;

// Counts the change hook's runs.
class CountingOptions : public TZivovaDuvModuleOptions {
  public:
    using TZivovaDuvModuleOptions::TZivovaDuvModuleOptions;
    // Each object starts at zero, so a case's count covers only its own setters.
    int changes = 0;

  protected:
    void DoChange() override { ++changes; }
};

TEST(ModuleOptions, HookRunsOnlyForTheRunningModuleWithNotificationOn) {
    const std::string running = GetRunningModuleFileName();
    // The hook fires only for options tied to the running module's file with notification on.
    // Another library's path, or an empty one, suppresses it even with notification on.
    const struct {
        std::string module;
        bool notify;
        int expected;
    } cases[] = {
        {running, true, 1},
        {running, false, 0},
        {"/usr/lib/libother.so", true, 0},
        {"", true, 0},
    };
    for (const auto& c : cases) {
        CountingOptions options(c.module, c.notify);
        options.SetDialogType(3);
        EXPECT_EQ(options.changes, c.expected) << c.module << " " << c.notify;
    }
}

// BeginUpdate calls nest. Setters, a text change, a filter edit and the first EndUpdate leave the
// hook silent. After the last EndUpdate and Changed it has run exactly once, not once per edit.
TEST(ModuleOptions, AnUpdateHoldsTheHookUntilChangedAfterIt) {
    CountingOptions options(GetRunningModuleFileName(), true);
    options.BeginUpdate();
    options.BeginUpdate();
    options.SetSMTPHost("mail");
    options.SetText(3, "Oops");
    options.ExceptionsFilters().Add({});
    options.EndUpdate();
    options.SetSMTPPort(2525);
    EXPECT_EQ(options.changes, 0);
    options.EndUpdate();
    options.Changed();
    EXPECT_EQ(options.changes, 1);
    EXPECT_EQ(options.UpdateCount(), 0);
}

TEST(ModuleOptions, FilterListChangesNotifyTheOwner) {
    CountingOptions options(GetRunningModuleFileName(), true);
    TZivovaDuvModuleOptions other("", false);
    other.ExceptionsFilters().Add({true, "EAbort", "", 0, 1, 2, 0});
    options.ExceptionsFilters().Add({});
    options.ExceptionsFilters().Add({});
    options.ExceptionsFilters().Delete(0);
    options.ExceptionsFilters().Assign(other.ExceptionsFilters());
    EXPECT_EQ(options.ExceptionsFilters().Items(), other.ExceptionsFilters().Items());
    options.ExceptionsFilters().Clear();
    // Two adds, one delete, one assign and one clear count once each, five in all. The add on
    // other does not count, because other is not tied to the running module.
    EXPECT_EQ(options.changes, 5);
    // Deleting from the now empty list throws std::out_of_range.
    EXPECT_THROW(options.ExceptionsFilters().Delete(0), std::out_of_range);
}

TEST(ModuleOptions, ErrorsNumberStoresZeroAsOne) {
    TZivovaDuvModuleOptions options("", false);
    // A request of zero is raised to one, while other values are kept.
    options.SetErrorsNumber(0);
    EXPECT_EQ(options.ErrorsNumber(), 1);
    options.SetErrorsNumber(5);
    EXPECT_EQ(options.ErrorsNumber(), 5);
}

TEST(ModuleOptions, AssignCopiesAllButTheModuleIdentity) {
    TZivovaDuvModuleOptions source("/opt/a.so", false);
    SetEverything(source);
    source.SetActivated(false);
    CountingOptions target(GetRunningModuleFileName(), true);

    // The target keeps its own module file name, notify flag and Activated value, even though the
    // source was switched off. The copy fires the target's hook once.
    target.Assign(&source);
    ExpectSameSettings(target, source);
    EXPECT_TRUE(target.Activated());
    EXPECT_EQ(target.ModuleFileName(), GetRunningModuleFileName());
    EXPECT_TRUE(target.NotifyChanges());
    EXPECT_EQ(target.changes, 1);

    // Assigning an object to itself changes nothing and does not run the hook.
    target.Assign(&target);
    EXPECT_EQ(target.changes, 1);
}

TEST(ModuleOptions, AssignFromNullRaises) {
    TZivovaDuvModuleOptions options("", false);
    try {
        // A null source raises EConvertError with this exact message.
        options.Assign(nullptr);
        FAIL() << "no exception";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Impossible to assign nil as TZivovaDuvModuleOptions.");
    }
}

TEST(ModuleOptions, DefaultsMatchTheDocumentedValues) {
    const TZivovaDuvModuleOptions o("", false);
    EXPECT_EQ(o.SMTPPort(), 25);
    EXPECT_EQ(o.ProxyPort(), 8080);
    EXPECT_EQ(o.TerminateAction(), 2);
    EXPECT_EQ(o.FreezeTimeout(), 60);
    EXPECT_EQ(o.ShowOptions(), kAllShowOptions);
    EXPECT_EQ(o.LogOptions(), kLogModulesAndProcesses | kLogAssemblerAndCPU);
    EXPECT_EQ(o.AttachOptions(), kAttachShowSendProgress | kAttachScreenshot | kAttachLastHTMLPage);
    EXPECT_EQ(o.DialogOptions(), 399);
    EXPECT_EQ(o.ErrorsNumber(), 32);
    EXPECT_EQ(o.StackOptions(), 15);
    EXPECT_EQ(o.ThreadOptions(), 88);
    EXPECT_EQ(o.Reserved3(), 30);
    EXPECT_TRUE(o.Activated());
    EXPECT_TRUE(o.FiltersActive());
    EXPECT_TRUE(o.SaveLogFile());
    EXPECT_FALSE(o.FreezeActivate());
    EXPECT_EQ(o.Language(), "English");
    EXPECT_EQ(o.ExceptionsFilters().Count(), 0u);
}

TEST(CustomizedTexts, KeepTheSystemsOwnWords) {
    const TZivovaDuvTexts& texts = DefaultCustomizedTexts();
    EXPECT_EQ(texts[0], "Information.");
    // Multi-line default texts are joined with CRLF.
    EXPECT_EQ(texts[4],
              "An error has occurred during program execution.\r\n"
              "Please read the following information for further details.");
    EXPECT_EQ(texts[33], "What were you doing when the problem happended (optional)?");
    EXPECT_EQ(texts[91], "Custom Information");
    EXPECT_EQ(texts[97], "Line");
    EXPECT_EQ(texts[125], "&OK");
    EXPECT_EQ(texts[146],
              "These BUG is just closed.\r\nContact the program support to obtain an update.");
    EXPECT_EQ(texts[153], "");
    EXPECT_EQ(texts[157], "Invalid email.");
}

TEST(CustomizedTexts, ExpandedTextResolvesEnvironmentReferences) {
    // A known variable between percent signs is replaced from the environment, and an unset one is
    // left as written. An index past the last text, such as 158, or a negative index gives an
    // empty string.
    setenv("ZD_OPTIONS_APP", "Velkoran", 1);
    TZivovaDuvModuleOptions options("", false);
    options.SetText(3, "%ZD_OPTIONS_APP% error at %UNSET_ZD_NAME%");
    EXPECT_EQ(options.GetExpandedText(3), "Velkoran error at %UNSET_ZD_NAME%");
    EXPECT_EQ(options.GetExpandedText(158), "");
    EXPECT_EQ(options.GetExpandedText(-1), "");
}

TEST(CustomizedTexts, HTMLLayoutIsOneTagALine) {
    // The layout separates lines with CRLF, indents two spaces per level, puts the <%HTML_TAG%>
    // placeholder in the innermost cell and has no final line break.
    EXPECT_EQ(DefaultHTMLLayout(),
              "<html>\r\n  <head>\r\n  </head>\r\n  <body TopMargin=10 LeftMargin=10>\r\n"
              "    <table width=\"100%\" border=\"0\">\r\n      <tr>\r\n        <td nowrap>\r\n"
              "          <font face=\"Lucida Console, Courier\" size=\"2\">\r\n"
              "            <%HTML_TAG%>\r\n          </font>\r\n        </td>\r\n"
              "      </tr>\r\n    </table>\r\n  </body>\r\n</html>");
}

class LogFileNames : public ::testing::Test {
  protected:
    // Points XDG_DATA_HOME at /data for each test. TearDown writes back the saved text, which is
    // empty if the variable was unset.
    void SetUp() override {
        const char* saved = std::getenv("XDG_DATA_HOME");
        saved_ = saved ? saved : "";
        setenv("XDG_DATA_HOME", "/data", 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", saved_.c_str(), 1); }

    std::string saved_;
};

TEST_F(LogFileNames, FollowOutputPathAndComputerName) {
    const std::string computer = FileNameSafe(GetComputerName());
    const struct {
        const char* outputPath;
        bool addComputer;
        const char* fileName;
        std::string expected;
    } cases[] = {
        {"", false, "", "/data/ZivovaDuv/velkoran.zdl"},
        {"", false, "/other/place/report.txt", "/data/ZivovaDuv/report.zdl"},
        {"/var/log/farm", false, "", "/var/log/farm/velkoran.zdl"},
        {"/var/log/farm/", true, "", "/var/log/farm/velkoran_" + computer + ".zdl"},
        {"/shared/all.ZDL", false, "", "/shared/all.ZDL"},
        {"/shared/all.ZDL", false, "/opt/lib/libx.so", "/shared/all.ZDL"},
        {"/shared/all.zdl", true, "", "/shared/all_" + computer + ".zdl"},
        {"/shared/all.zdl.bak", false, "", "/shared/all.zdl.bak/velkoran.zdl"},
    };
    for (const auto& c : cases) {
        TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
        options.SetOutputPath(c.outputPath);
        options.SetLogOptions(c.addComputer ? kLogAddComputerName : 0);
        EXPECT_EQ(options.GetLogFileName(c.fileName), c.expected) << c.outputPath;
    }
}

TEST_F(LogFileNames, ComputerNameIsCutAndMadeSafeForFileNames) {
    // A child process with a host name of its own; systems that refuse a private host
    // name skip the test.
    const pid_t child = fork();
    // The child unshares its UTS namespace, so sethostname changes only its own view, and it
    // reports through its exit code: 0 passes, 1 is a wrong name, 2 means not permitted.
    if (child == 0) {
        const std::string name = "pc:1/x*y?|<long-name";
        if (unshare(CLONE_NEWUTS) != 0 || sethostname(name.c_str(), name.size()) != 0) {
            _exit(2);
        }
        TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
        options.SetOutputPath("/var/log/farm");
        options.SetLogOptions(kLogAddComputerName);
        // Worked: "pc:1/x*y?|<long-name" becomes "pc_1_x_y___long". Each of : / * ? | < is
        // replaced by an underscore, and only the first 15 characters are kept.
        _exit(options.GetLogFileName() == "/var/log/farm/velkoran_pc_1_x_y___long.zdl" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 2 means the namespace or host name could not be set, so the test is skipped rather
    // than failed.
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "no private host name here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LogFileNames, NoFolderAnywhereKeepsTheNameBare) {
    // With neither XDG_DATA_HOME nor HOME set, there is no data folder. The log name is then the
    // module name plus .zdl, and an explicit .zdl path is returned as given.
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    TZivovaDuvModuleOptions options("velkoran", false);
    EXPECT_EQ(options.GetLogFileName(), "velkoran.zdl");
    EXPECT_EQ(options.GetOutputPath("/opt/x/velkoran.zdl"), "/opt/x/velkoran.zdl");
    // HOME is restored by hand, because the fixture only restores XDG_DATA_HOME.
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(OptionsFile, SaveAndLoadThroughAFile) {
    // The process id in the name keeps runs in separate processes from sharing the file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("zd-options-" + std::to_string(getpid())))
            .string();
    TZivovaDuvModuleOptions written("", false);
    SetEverything(written);
    written.SaveToFile(file);
    TZivovaDuvModuleOptions read("", false);
    read.LoadFromFile(file);
    EXPECT_EQ(read.SMTPHost(), written.SMTPHost());
    EXPECT_EQ(read.Text(157), "text 157");
    std::filesystem::remove(file);
    // Once the file is gone, loading raises EZivovaDuvError.
    EXPECT_THROW(read.LoadFromFile(file), EZivovaDuvError);
}

}  // namespace
}  // namespace zivovaduv
