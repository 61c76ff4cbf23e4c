#include "exception/report/mail/desktop_mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>

#include "exception/base/utils/last_error.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/mail/email_report.h"
#include "mail_fixtures.h"

namespace zivovaduv {
namespace {

using namespace zivovaduv::test;
using Calls = std::vector<std::vector<std::string>>;

class DesktopMail : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_mail_desk_XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern must be a writable array; the trailing
        // slash lets tests append file names directly.
        folder = std::string(mkdtemp(pattern)) + "/";
        WriteFile(folder + "BugReport.zip", "zip bytes");
        // The last error is process-wide state, so it is cleared before and after each test to
        // keep one test's failure out of the next.
        ClearZivovaDuvError();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ClearZivovaDuvError();
    }

    MailProgramStandIns programs;
    std::string folder;
};

TEST_F(DesktopMail, MailProgramGetsUTF8TextsAndTheFilesUnderTheirDisplayNames) {
    setenv("ZD_MAIL_TEST_STATION", "07", 1);
    // The recipient string mixes ';' and ',' and ends in a separator, yet exactly two addresses
    // reach the program, and the missing gone.zip is left out of the attachments. The subject's
    // %ZD_MAIL_TEST_STATION% is expanded and its CRLF becomes one space, while the body keeps its
    // CRLF. Code-page bytes arrive as UTF-8, as the expected arguments show.
    ASSERT_TRUE(SendMAPIMailTo(
        "a@example.test; b@example.test,", "Erro na esta\xE7\xE3o %ZD_MAIL_TEST_STATION%\r\n",
        "Descri\xE7\xE3o\r\n\x80 5", {folder + "BugReport.zip", folder + "gone.zip"},
        [](const std::string& file) { return "Shown__" + ExtractFileName(file); }));
    // Attachments are handed over under their display names, from a mail folder inside the
    // library's temporary folder.
    const std::string link = GetTempFolder() + "mail/Shown__BugReport.zip";
    EXPECT_EQ(programs.Calls("xdg-email"),
              (Calls{{"--utf8", "--subject", "Erro na esta\xC3\xA7\xC3\xA3o 07 ", "--body",
                      "Descri\xC3\xA7\xC3\xA3o\r\n\xE2\x82\xAC 5", "--attach", link,
                      "a@example.test", "b@example.test"}}));
    // Equal inode numbers show that the attachment is a hard link to the report, not a copy of it.
    struct stat original {};
    struct stat linked {};
    stat((folder + "BugReport.zip").c_str(), &original);
    stat(link.c_str(), &linked);
    EXPECT_EQ(linked.st_ino, original.st_ino);
}

// The failure names the program, so that support knows what to mend on the machine.
TEST_F(DesktopMail, MailProgramFailuresAreRecordedByTheProgramsName) {
    programs.ExitWith("xdg-email", 3);
    EXPECT_FALSE(SendMAPIMail({"a@example.test"}, "s", "b", {}, {}, ExtractFileName));
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeEmailMAPIError);
    EXPECT_EQ(LastZivovaDuvError().Message, "\"xdg-email\" ended with exit code 3.");

    // With the script deleted the program cannot be started at all, and the message carries the
    // system's error text instead of an exit code.
    programs.Remove("xdg-email");
    EXPECT_FALSE(SendMAPIMail({"a@example.test"}, "s", "b", {}, {}, ExtractFileName));
    EXPECT_EQ(LastZivovaDuvError().Message,
              "Cannot start \"xdg-email\": No such file or directory.");
}

TEST_F(DesktopMail, MailtoCarriesTheEncodedSubjectAndBodyWithTheReport) {
    // Recipients go into the mailto URL as given, spaces are percent-encoded, and the report
    // follows the body after three CRLFs, each one %0D%0A.
    EXPECT_TRUE(SendShellMail("a@example.test;b@example.test", "Erro no caixa", "Corpo", "Rel 1"));
    EXPECT_EQ(programs.Calls("xdg-open"),
              (Calls{{"mailto:a@example.test;b@example.test?Subject=Erro%20no%20caixa"
                      "&Body=Corpo%0D%0A%0D%0A%0D%0ARel%201"}}));

    programs.ExitWith("xdg-open", 4);
    EXPECT_FALSE(SendShellMail("a@example.test", "s", "b", "r"));
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeEmailShellError);
    EXPECT_EQ(LastZivovaDuvError().Message, "\"xdg-open\" ended with exit code 4.");
}

class EmailReport : public DesktopMail {
  protected:
    void SetUp() override {
        DesktopMail::SetUp();
        // Mode 1 sends through the desktop mail program and falls back to mailto.
        host.options.SetEmailSendMode(1);
        host.options.SetEmailRecipients("a@example.test");
        host.options.SetEmailSubject("Erro");
        host.options.SetEmailMessage("Corpo");
        host.attached = {folder + "BugReport.zip"};
    }

    FakeReportHost host;
};

TEST_F(EmailReport, AVetoSendsNothing) {
    host.vetoSending = true;
    EXPECT_FALSE(SendEmailReport(host));
    // The veto is the answer to the sending notice, so no sent notice follows and neither program
    // runs.
    EXPECT_EQ(host.events, std::vector<std::string>{"sending 1"});
    EXPECT_TRUE(programs.Calls("xdg-email").empty());
}

TEST_F(EmailReport, TheMailProgramFallsBackToMailtoAndRetriesRepeatBoth) {
    host.options.SetAppendReportToMessage(true);
    EXPECT_TRUE(SendEmailReport(host));
    EXPECT_EQ(host.events, (std::vector<std::string>{"sending 1", "sent 1"}));
    ASSERT_EQ(programs.Calls("xdg-email").size(), 1u);
    // Index 4 is the body, after "--utf8", "--subject", the subject and "--body"; with
    // AppendReportToMessage the host's TextToSend follows the message after three CRLFs.
    EXPECT_EQ(programs.Calls("xdg-email")[0][4], "Corpo\r\n\r\n\r\nText to send");
    EXPECT_TRUE(programs.Calls("xdg-open").empty());

    programs.ExitWith("xdg-email", 1);
    host.events.clear();
    EXPECT_TRUE(SendEmailReport(host));
    // The mailto fallback appends the host's ReportText rather than TextToSend, and the send still
    // returns true.
    EXPECT_EQ(
        programs.Calls("xdg-open"),
        (Calls{{"mailto:a@example.test?Subject=Erro&Body=Corpo%0D%0A%0D%0A%0D%0AReport%20text"}}));

    programs.ExitWith("xdg-open", 1);
    host.events.clear();
    host.retries = 1;
    // With both programs failing, each failed try calls ErrorNotify: the first answer (retries 1
    // to 0) asks for another try and the second does not, which gives "error", "error" and then
    // "sent 0".
    EXPECT_FALSE(SendEmailReport(host));
    EXPECT_EQ(host.events, (std::vector<std::string>{"sending 1", "error", "error", "sent 0"}));
    // Calls add up over this test: xdg-email ran 1 + 1 + 2 = 4 times and xdg-open 0 + 1 + 2 = 3
    // times.
    EXPECT_EQ(programs.Calls("xdg-email").size(), 4u);
    EXPECT_EQ(programs.Calls("xdg-open").size(), 3u);
    // The error left is the shell one, since mailto was the last thing tried; in mode 1 the
    // progress window is never shown.
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeEmailShellError);
    EXPECT_TRUE(host.window.shown.empty());
}

// A real report appended to the message is far longer than one argument of a program may be:
// the mail program gets the whole text as a file, byte for byte.
TEST_F(EmailReport, AReportOfAnySizeReachesTheMailProgramWhole) {
    host.options.SetAppendReportToMessage(true);
    host.textToSend.clear();
    // Lines are appended until the text passes 150 KiB, and each line carries a code-page byte so
    // that the file's conversion can be checked.
    for (int line = 0; host.textToSend.size() < 150 * 1024; ++line) {
        host.textToSend += "  3." + std::to_string(line) + " Linha do relat\xF3rio : valor\r\n";
    }
    ASSERT_TRUE(SendEmailReport(host));
    const Calls calls = programs.Calls("xdg-email");
    ASSERT_EQ(calls.size(), 1u);
    // There is no --body argument: the text goes as Message.txt in the same mail folder, attached,
    // holding the message, three CRLFs and the report with its code-page byte turned into UTF-8.
    EXPECT_EQ(std::count(calls[0].begin(), calls[0].end(), "--body"), 0);
    const std::vector<std::string>& call = calls[0];
    const auto attached = std::find(call.begin(), call.end(), GetTempFolder() + "mail/Message.txt");
    ASSERT_NE(attached, call.end());
    EXPECT_EQ(*(attached - 1), "--attach");
    EXPECT_EQ(ReadFile(*attached),
              "Corpo\r\n\r\n\r\n" + FastReplaceAll(host.textToSend, "\xF3", "\xC3\xB3"));
    // The recipient still comes last, after the attachments.
    EXPECT_EQ(call.back(), "a@example.test");
}

TEST_F(EmailReport, SMTPModeOpensTheProgressDialogAndSendsTheReportInTheBody) {
    SMTPPeer smtp;
    host.options.SetEmailSendMode(2);
    host.options.SetSMTPHost("127.0.0.1");
    host.options.SetSMTPPort(smtp.Port());
    host.options.SetAppendReportToMessage(true);
    EXPECT_TRUE(SendEmailReport(host));
    EXPECT_EQ(host.events, (std::vector<std::string>{"sending 1", "sent 1"}));
    // A foreground send shows the dialog with flag 1, reports the three connection steps for
    // message 1 of 1, and closes it once.
    EXPECT_EQ(host.window.shown, std::vector<int>{1});
    EXPECT_EQ(host.window.statuses,
              (std::vector<std::string>{"Message 1/1: Connecting with server...",
                                        "Message 1/1: Connected with server.",
                                        "Message 1/1: Sending message..."}));
    EXPECT_EQ(host.window.closes, 1);
    // The body follows the header's blank line, and the attachment keeps the host's display name.
    EXPECT_NE(smtp.Message(1).find("\r\n\r\nCorpo\r\n\r\n\r\nText to send\r\n"), std::string::npos);
    EXPECT_NE(smtp.Message(1).find("filename=\"Shown__BugReport.zip\""), std::string::npos);
    EXPECT_TRUE(programs.Calls("xdg-email").empty());

    // SMTP modes have no fallback, and a background send opens the dialog with flag 0.
    const velkoran::test::ReservedLoopbackPort closed;
    host.options.SetSMTPPort(closed.Port());
    // Adding bit 128 to the attach options makes this the background send named above, so the
    // dialog is now shown with flag 0.
    host.options.SetAttachOptions(host.options.AttachOptions() | 128);
    EXPECT_FALSE(SendEmailReport(host));
    EXPECT_EQ(host.window.shown, (std::vector<int>{1, 0}));
    EXPECT_TRUE(programs.Calls("xdg-open").empty());
    // The failure stays SMTP's own, and mailto is never tried.
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeEmailSMTPError);
}

}  // namespace
}  // namespace zivovaduv
