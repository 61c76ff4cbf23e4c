/*
 * End-to-end tests of TReportSender. It sends a zipped report by SMTP to a local mail peer and by
 * HTTP upload to a Python web server, which writes each request it gets into a file numbered by
 * arrival. The helpers cut the raw mail and the multipart request apart to recover the attachment
 * name and the zip bytes, then read entries out of the zip. Each test gets a fresh temporary
 * folder, a scripted host whose callbacks veto, retry or record events, and recording dialogs; all
 * background sends are waited for before the peers stop.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "exception/base/crypto/base64.h"
#include "exception/base/utils/paths.h"
#include "exception/report/send/kept_zips.h"
#include "exception/report/send/report_sender.h"
#include "exception/report/sysinfo/computer_info.h"
#include "tests/integration/zd_mail/mail_fixtures.h"
#include "tests/integration/zd_web/python_peer.h"
#include "tests/support/send_fakes.h"
#include "tests/support/zip_entries.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;
using namespace zivovaduv::test;

const std::string kWebServer = VELKORAN_SOURCE_DIR "/tests/integration/zd_web/web_server.py";

// Returns the text between the first `before` at or after `from` and the next `after`, or up to
// the end when `after` is absent. For example, ("a=1;b=2", "b=", ";") gives "2". It returns an
// empty string when `before` is not found.
std::string Between(const std::string& text, const std::string& before, const std::string& after,
                    std::size_t from = 0) {
    const std::size_t start = text.find(before, from);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find(after, start + before.size());
    return text.substr(start + before.size(),
                       end == std::string::npos ? std::string::npos : end - start - before.size());
}

struct TAttachment {
    std::string Name;
    std::string Bytes;
};

// The one attachment of a mail the peer accepted.
TAttachment MailAttachment(const std::string& message) {
    // The search starts at the attachment's filename so that the first blank line found ends that
    // part's headers. The base64 body runs up to the next boundary line, which starts with "--=_",
    // and its line breaks are removed before decoding.
    const std::size_t disposition = message.find("filename=\"");
    std::string base64 = Between(message, "\r\n\r\n", "\r\n--=_", disposition);
    std::erase(base64, '\r');
    std::erase(base64, '\n');
    return {Between(message, "filename=\"", "\""), Base64DecodeString(base64)};
}

// The one file part of an upload the web peer recorded.
TAttachment UploadedFile(const std::string& request) {
    // The file's bytes run from the blank line after the file part's headers up to the next "--"
    // boundary line.
    const std::string boundary = Between(request, "boundary=", "\n");
    const std::size_t part = request.find("filename=\"");
    return {Between(request, "filename=\"", "\""),
            Between(request, "\r\n\r\n", "\r\n--" + boundary, part)};
}

std::string MailSubject(const std::string& message) {
    return Between(message, "Subject: ", "\r\n");
}

// The report copy inside a sent zip.
std::string ReportCopyOf(const std::string& zipBytes, const fs::path& scratch) {
    // Each call overwrites the same scratch file, so callers read the entry before passing the
    // next zip.
    const fs::path file = scratch / "read.zip";
    WriteFile(file, zipBytes);
    return ZipEntries(file)["velkoran.zdl"];
}

class SendReportEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_send_e2e_XXXXXX";
        folder = mkdtemp(pattern);
        fs::create_directories(folder / "requests");
        web = std::make_unique<TPythonPeer>(kWebServer,
                                            std::vector<std::string>{folder / "requests"});
        // A zero port means that a peer did not start.
        ASSERT_NE(web->Port(), 0);
        ASSERT_NE(smtp.Port(), 0);
        options.SetOutputPath(folder / "logs");
        options.SetEmailSendMode(2);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(smtp.Port());
        options.SetEmailRecipients("support@example.test");
        options.SetEmailSubject("R1");
        options.SetEmailMessage("See the zip.");
        options.SetWebSendMode(1);
        UploadTo("upload.php");
        options.SetAttachOptions(1 | 2);
        options.SetThreadOptions(0);
        options.SetTooManyErrorsAction(0);
        data.ReportText = "Report text";
        data.TextToSend = "Access violation at address 0000000000401000";
    }
    void TearDown() override {
        // Background sends must end before the web peer stops and the folder is removed, or a late
        // send could reach a closed server or a deleted folder.
        sender.WaitForBackgroundSends();
        web.reset();
        fs::remove_all(folder);
    }

    void UploadTo(const std::string& page) {
        options.SetWebURL("http://127.0.0.1:" + std::to_string(web->Port()) + "/site/" + page);
    }
    std::string Request(int number) {
        return ReadFile(folder / "requests" / (std::to_string(number) + ".req"));
    }
    bool HasRequest(int number) {
        return fs::exists(folder / "requests" / (std::to_string(number) + ".req"));
    }
    std::vector<fs::path> SendFolders() {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(GetTempFolder())) {
            // rfind from position 0 tests whether the name starts with "send-".
            if (entry.path().filename().string().rfind("send-", 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path folder;
    SMTPPeer smtp;
    std::unique_ptr<TPythonPeer> web;
    TZivovaDuvModuleOptions options{"/opt/velkoran/velkoran", false};
    TSendReportData data;
    ScriptedSendHost host;
    RecordingSendDialogs dialogs;
    TReportSender sender{host, dialogs};
};

TEST_F(SendReportEndToEnd, OneZipGoesBySMTPAndByHTTPUpload) {
    options.SetAttachOptions(1 | 2 | 8 | 512);
    ASSERT_TRUE(sender.SendReport(options, data));

    // Events carry the subject as a prefix, and they show one attached-files step followed by the
    // mail step and then the web step, in that order.
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"R1: attached files", "R1: sending email 1",
                                                       "R1: sent email 1", "R1: sending web 1",
                                                       "R1: web fields", "R1: sent web 1"}));
    const TAttachment mailed = MailAttachment(smtp.Message(1));
    const TAttachment uploaded = UploadedFile(Request(1));
    const std::string zipName = "BugReport__" + GetComputerNameText() + ".zip";
    EXPECT_EQ(mailed.Name, zipName);
    EXPECT_EQ(uploaded.Name, zipName);
    ASSERT_FALSE(mailed.Bytes.empty());
    // Equal bytes in the mail and the upload show that one zip is built and sent both ways.
    EXPECT_EQ(mailed.Bytes, uploaded.Bytes);

    WriteFile(folder / "sent.zip", mailed.Bytes);
    std::map<std::string, std::string> entries = ZipEntries(folder / "sent.zip");
    EXPECT_EQ(entries.size(), 2u);
    // The report copy is TextToSend followed by three CRLFs.
    EXPECT_EQ(entries["velkoran.zdl"], data.TextToSend + "\r\n\r\n\r\n");
    EXPECT_NE(entries["velkoran.xml"].find("<Doc"), std::string::npos) << entries["velkoran.xml"];

    EXPECT_EQ(dialogs.Calls("open"), (std::vector<std::string>{"open 1", "open 1"}));
    EXPECT_NE(dialogs.Calls("status Message 1/1: Sending message...").size(), 0u);
    EXPECT_EQ(dialogs.Calls("message"),
              std::vector<std::string>{
                  "message Information. The message was sent successfully. (information)"});
    // No send- folder is left in the temporary folder after sending.
    EXPECT_TRUE(SendFolders().empty());
}

TEST_F(SendReportEndToEnd, AVetoedStepSendsNothingWhileTheOtherStillGoes) {
    for (const TZivovaDuvActionType vetoed :
         {TZivovaDuvActionType::atSendingEmail, TZivovaDuvActionType::atSendingWebMessage}) {
        SCOPED_TRACE(ActionName(vetoed));
        // New peers on each pass restart the mail connection count and the request numbering at 1.
        SMTPPeer mail;
        options.SetSMTPPort(mail.Port());
        fs::remove_all(folder / "requests");
        fs::create_directories(folder / "requests");
        TPythonPeer page(kWebServer, {folder / "requests"});
        options.SetWebURL("http://127.0.0.1:" + std::to_string(page.Port()) + "/site/upload.php");
        host.onAction = [&](TZivovaDuvActionType action, bool& execute, TZivovaDuvModuleOptions&) {
            if (action == vetoed) {
                execute = false;
            }
        };
        // SendReport returns false when either step is vetoed, yet the other step still runs and
        // its outcome is checked below.
        EXPECT_FALSE(sender.SendReport(options, data));
        const bool mailVetoed = vetoed == TZivovaDuvActionType::atSendingEmail;
        EXPECT_EQ(mail.HasConnection(1), !mailVetoed);
        EXPECT_EQ(HasRequest(1), mailVetoed);
        EXPECT_EQ(dialogs.Calls("message").back(),
                  "message Information. Sorry, sending the message didn't work. (error)");
    }
}

TEST_F(SendReportEndToEnd, AnErrorHandlerThatFixesTheAddressGetsAnotherAttempt) {
    options.SetEmailSendMode(0);
    UploadTo("broken.php");
    int errors = 0;
    // The handler points the copy of the options handed to it at the working page and asks for a
    // retry. The test then expects exactly one error.
    host.onError = [&](TZivovaDuvActionType, bool& retry, TZivovaDuvModuleOptions& sendOptions) {
        ++errors;
        sendOptions.SetWebURL("http://127.0.0.1:" + std::to_string(web->Port()) +
                              "/site/upload.php");
        retry = true;
    };
    EXPECT_TRUE(sender.SendReport(options, data));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Request(1).substr(0, Request(1).find('\n')), "POST /site/broken.php");
    EXPECT_EQ(Request(2).substr(0, Request(2).find('\n')), "POST /site/upload.php");
    // The retry sends the same zip bytes again, and the successful second attempt is the last one.
    EXPECT_EQ(UploadedFile(Request(1)).Bytes, UploadedFile(Request(2)).Bytes);
    EXPECT_FALSE(HasRequest(3));
}

TEST_F(SendReportEndToEnd, AnUnsentZipIsKeptBesideTheLogAndOnlyKeptZipsArePruned) {
    options.SetEmailSendMode(0);
    options.SetThreadOptions(32);
    UploadTo("broken.php");
    fs::create_directories(folder / "logs");
    // Ten old zips named by time stamp, from 20200101-000010 to 20200101-000019, come before the
    // one this failed send leaves.
    for (int i = 0; i < 10; ++i) {
        WriteFile(
            folder / "logs" / ("20200101-0000" + std::to_string(10 + i) + "-000_BugReport.zip"),
            "old");
    }
    WriteFile(folder / "logs" / "mine.zip", "mine");

    EXPECT_FALSE(sender.SendReport(options, data));
    std::vector<std::string> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "logs")) {
        if (IsKeptZipName(entry.path().filename().string())) {
            kept.push_back(entry.path().filename().string());
        }
    }
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 10u);
    // Pruning back to ten kept zips drops the oldest, ...000010, so ...000011 is now first. The
    // newest is the zip that failed to upload.
    EXPECT_EQ(kept.front(), "20200101-000011-000_BugReport.zip");
    EXPECT_EQ(ReadFile(folder / "logs" / kept.back()), UploadedFile(Request(1)).Bytes);
    // A name outside the kept-zip pattern is never pruned.
    EXPECT_EQ(ReadFile(folder / "logs" / "mine.zip"), "mine");
}

TEST_F(SendReportEndToEnd, ABackgroundSendChecksForTooManyErrorsAndEndsTheProgram) {
    options.SetAttachOptions(2 | 128);
    options.SetTooManyErrorsAction(1);
    options.SetTooManyErrorsCount(3);
    options.SetTooManyErrorsMinutes(1);
    const auto now = std::chrono::system_clock::now();
    // Three error times, all within the last minute, meet the count of 3 in 1 minute.
    host.recentTimes = {now - std::chrono::seconds(30), now - std::chrono::seconds(10), now};

    sender.StartSending(options, data);
    sender.WaitForBackgroundSends();
    EXPECT_TRUE(smtp.HasConnection(1));
    EXPECT_TRUE(HasRequest(1));
    // The host was asked to terminate once; the recorded termination is false.
    EXPECT_EQ(host.terminateAsked, std::vector<std::uint8_t>{1});
    EXPECT_EQ(host.terminations, std::vector<bool>{false});
    EXPECT_EQ(dialogs.Calls("open"), std::vector<std::string>{}) << "the options show no dialog";
}

TEST_F(SendReportEndToEnd, AForegroundSendWaitsForTheBackgroundOneAndNeitherSharesItsFiles) {
    std::atomic<bool> backgroundStarted{false};
    host.onAction = [&](TZivovaDuvActionType action, bool&, TZivovaDuvModuleOptions& sendOptions) {
        if (sendOptions.EmailSubject() == "A" && action == TZivovaDuvActionType::atSendingEmail) {
            backgroundStarted = true;
            // The pause holds background send A inside its mail step while send B is started.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    };
    options.SetEmailSubject("A");
    options.SetAttachOptions(128);
    data.TextToSend = "report A";
    sender.StartSending(options, data);
    // Busy-waits until A has really begun before B is started.
    while (!backgroundStarted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    options.SetEmailSubject("B");
    options.SetAttachOptions(0);
    data.TextToSend = "report B";
    sender.StartSending(options, data);
    sender.WaitForBackgroundSends();

    const std::vector<std::string> events = host.Events();
    // Six events per send; all six of A come before any of B, so B waited for A to finish.
    ASSERT_EQ(events.size(), 12u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].substr(0, 1), i < 6 ? "A" : "B") << i << ": " << events[i];
    }
    EXPECT_EQ(MailSubject(smtp.Message(1)), "A");
    EXPECT_EQ(MailSubject(smtp.Message(2)), "B");
    // Each mail and each upload holds its own report text, so A and B did not share a zip.
    EXPECT_EQ(ReportCopyOf(MailAttachment(smtp.Message(1)).Bytes, folder), "report A\r\n\r\n\r\n");
    EXPECT_EQ(ReportCopyOf(MailAttachment(smtp.Message(2)).Bytes, folder), "report B\r\n\r\n\r\n");
    EXPECT_EQ(ReportCopyOf(UploadedFile(Request(1)).Bytes, folder), "report A\r\n\r\n\r\n");
    EXPECT_EQ(ReportCopyOf(UploadedFile(Request(2)).Bytes, folder), "report B\r\n\r\n\r\n");
    EXPECT_TRUE(SendFolders().empty());
}

}  // namespace
}  // namespace zivovaduv
