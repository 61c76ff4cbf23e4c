/*
 * Runs TReportSender's send pipeline against fakes: ScriptedSendHost records each step as an event
 * and calls the test's handlers, and RecordingSendDialogs records every dialog call. The SMTP host
 * and upload URL point at closed loopback ports, so every send fails at once and the tests can
 * check event order, retries, handler vetoes, what a failed send keeps, progress texts, the
 * too-many-errors rule and termination. SetUp gives fresh options with attachments, thread options
 * and the too-many-errors action off, and resets the screenshot flag and last error, which live
 * outside the fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "exception/base/utils/last_error.h"
#include "exception/base/utils/paths.h"
#include "exception/report/files/report_files.h"
#include "exception/report/send/kept_zips.h"
#include "exception/report/send/report_sender.h"
#include "tests/support/replaceable_services.h"
#include "tests/support/send_fakes.h"
#include "tests/support/zip_entries.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;
using namespace zivovaduv::test;
using std::chrono::milliseconds;

// The rfind at position 0 is a prefix test; tests use the result to check that no send- working
// folder is left in the temp folder.
std::vector<std::string> SendFolders() {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(GetTempFolder())) {
        if (entry.path().filename().string().rfind("send-", 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Sends that fail at once: the mail server and the upload page are closed loopback ports.
class SendPipeline : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_send_XXXXXX";
        folder = mkdtemp(pattern);
        options.SetOutputPath(folder / "logs");
        options.SetEmailSubject("R1");
        options.SetEmailRecipients("support@example.test");
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(ClosedLoopbackPort());
        options.SetWebURL("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) +
                          "/upload.php");
        options.SetAttachOptions(0);
        options.SetThreadOptions(0);
        options.SetTooManyErrorsAction(0);
        data.ReportText = "Report text";
        data.TextToSend = "Text to send";
        SetScreenshotTaken(false);
        ClearZivovaDuvError();
    }
    void TearDown() override {
        fs::remove_all(folder);
        SetScreenshotTaken(false);
    }

    bool Send() { return sender.SendReport(options, data); }

    fs::path folder;
    TZivovaDuvModuleOptions options{"/opt/velkoran/velkoran", false};
    TSendReportData data;
    ScriptedSendHost host;
    RecordingSendDialogs dialogs;
    // Members are initialised in declaration order, so host and dialogs already exist when sender
    // is constructed from them.
    TReportSender sender{host, dialogs, milliseconds(300)};
};

TEST_F(SendPipeline, WithNoSendModeNothingGoesOutAndTheResultIsSuccess) {
    options.SetAttachOptions(1 | 2);
    EXPECT_TRUE(Send());
    // Even with attachment options set, no send mode means no host event, no working folder and
    // the success message.
    EXPECT_EQ(host.Events(), std::vector<std::string>{});
    EXPECT_EQ(dialogs.Calls(),
              std::vector<std::string>{
                  "message Information. The message was sent successfully. (information)"});
    EXPECT_TRUE(SendFolders().empty());
}

TEST_F(SendPipeline, AVetoedMailStillLetsTheWebStepRunAndRetriesRepeatTheWholeStep) {
    options.SetEmailSendMode(2);
    options.SetWebSendMode(1);
    options.SetAttachOptions(1 | 2);
    int retries = 2;
    // Vetoing atSendingEmail turns the email step into "sending email 0" with nothing sent, yet
    // the web step still runs.
    host.onAction = [](TZivovaDuvActionType action, bool& execute, TZivovaDuvModuleOptions&) {
        if (action == TZivovaDuvActionType::atSendingEmail) {
            execute = false;
        }
    };
    host.onError = [&](TZivovaDuvActionType, bool& retry, TZivovaDuvModuleOptions&) {
        // retries-- > 0 is true at 2 and at 1, then false at 0, so the step from "web fields" runs
        // three times while "sending web" is reported once.
        retry = retries-- > 0;
    };
    EXPECT_FALSE(Send());
    EXPECT_EQ(host.Events(), (std::vector<std::string>{
                                 "R1: attached files",
                                 "R1: sending email 0",
                                 "R1: sending web 1",
                                 "R1: web fields",
                                 "R1: error sent web retry",
                                 "R1: web fields",
                                 "R1: error sent web retry",
                                 "R1: web fields",
                                 "R1: error sent web",
                                 "R1: sent web 0",
                             }));
    // One progress dialog opens per attempt, three in all.
    EXPECT_EQ(dialogs.Calls("open"), std::vector<std::string>(3, "open 1"));
    EXPECT_EQ(dialogs.Calls("message").back(),
              "message Information. Sorry, sending the message didn't work. (error)");
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeWebHTTPError);
}

TEST_F(SendPipeline, AHandlerCanSwitchAStepOffThroughTheSendsOwnOptions) {
    options.SetEmailSendMode(2);
    options.SetWebSendMode(7);
    // The handler edits the options it is given; the web step then produces no events, yet the
    // caller's options keep mode 7 as checked below.
    host.onAction = [](TZivovaDuvActionType action, bool&, TZivovaDuvModuleOptions& sendOptions) {
        if (action == TZivovaDuvActionType::atSentEmail) {
            sendOptions.SetWebSendMode(0);
        }
    };
    EXPECT_FALSE(Send());
    EXPECT_EQ(host.Events(),
              (std::vector<std::string>{"R1: attached files", "R1: sending email 1",
                                        "R1: error sent email", "R1: sent email 0"}));
    EXPECT_EQ(options.WebSendMode(), 7) << "the processing's options stay as they were";
}

TEST_F(SendPipeline, AFailedSendCopiesTheReportAndKeepsItsZipWithTheFilesHandlersChose) {
    options.SetEmailSendMode(2);
    options.SetThreadOptions(16 | 32);
    options.SetAttachOptions(16);
    std::ofstream(folder / "extra.txt") << "extra";
    // One added file exists and one was never written; the kept zip holds only the existing one.
    host.onAttachedFiles = [&](std::vector<std::string>& files) {
        files.push_back(folder / "extra.txt");
        files.push_back(folder / "never-written.txt");
    };
    // The processing saved a screenshot; the next exception overwrites it while this send
    // waits.
    std::ofstream(GetScreenshotFileName(options), std::ios::binary) << "first screenshot";
    SetScreenshotTaken(true);
    host.onAction = [&](TZivovaDuvActionType action, bool&, TZivovaDuvModuleOptions&) {
        if (action == TZivovaDuvActionType::atSendingEmail) {
            // The kept zip is expected to hold "first screenshot" even though this write replaces
            // the file during the email step.
            std::ofstream(GetScreenshotFileName(options), std::ios::binary) << "second";
        }
    };

    EXPECT_FALSE(Send());
    // A failed send puts the report text on the host's clipboard.
    EXPECT_EQ(host.clipboard, std::vector<std::string>{"Report text"});
    std::vector<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "logs")) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(IsKeptZipName(kept[0].filename().string())) << kept[0];
    // The report log is named after the program, velkoran.zdl, and holds the text to send followed
    // by three CR LF pairs.
    EXPECT_EQ(ZipEntries(kept[0]), (std::map<std::string, std::string>{
                                       {"velkoran.zdl", "Text to send\r\n\r\n\r\n"},
                                       {"Screenshot.png", "first screenshot"},
                                       {"extra.txt", "extra"},
                                   }));
    EXPECT_TRUE(SendFolders().empty());
}

TEST_F(SendPipeline, AProgressDialogThatNeverComesUpIsGivenUp) {
    options.SetEmailSendMode(2);
    options.SetAttachOptions(1 | 2);
    // With comesUp false the dialog never appears; the sender must close it and go on, finishing
    // within five seconds.
    dialogs.comesUp = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const std::vector<std::string> calls = dialogs.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "open 1");
    EXPECT_EQ(calls[1], "close");
    EXPECT_EQ(calls.back(), "message Information. Sorry, sending the message didn't work. (error)");
}

TEST_F(SendPipeline, ASendingErrorIsShownWhileTheProgressDialogIsOpen) {
    options.SetEmailSendMode(2);
    options.SetAttachOptions(1);
    std::vector<std::string> boxes;
    ReplaceableServices services;
    // The progress window is the real one while message boxes are captured, recording only the
    // caption and the text's first six characters; the one box seen is the SMTP error.
    services.SendProgressWindowOpen = zivovaduv::SendProgressWindowOpen;
    services.MessageBox = [&](const std::string& caption, const std::string& text,
                              TMessageBoxKind) {
        boxes.push_back(caption + " " + text.substr(0, 6));
        return false;
    };
    EXPECT_FALSE(Send());
    EXPECT_EQ(boxes, std::vector<std::string>{"Error. [SMTP]"});
}

TEST_F(SendPipeline, NoDialogOpensWhereNoWindowMayBeShownOrTheOptionsShowNone) {
    options.SetWebSendMode(7);
    for (const auto& [attach, windows, opened] : std::vector<std::tuple<int, bool, bool>>{
             {1, true, true}, {1, false, false}, {0, true, false}}) {
        RecordingSendDialogs fresh;
        host.windows = windows;
        options.SetAttachOptions(static_cast<std::uint16_t>(attach));
        // A fresh recorder and sender per round keep the open counts apart.
        TReportSender local(host, fresh, milliseconds(300));
        EXPECT_FALSE(local.SendReport(options, data));
        EXPECT_EQ(fresh.Calls("open").size(), opened ? 1u : 0u) << attach << windows;
    }
}

TEST_F(SendPipeline, UploadProgressShowsTheStepTextsAndTheShareSent) {
    options.SetWebSendMode(1);
    options.SetAttachOptions(1);
    TSendProgress progress(dialogs, host, options, false, milliseconds(300));
    // Progress before Show records nothing; afterwards steps 0, 1 and 2 give the connecting,
    // connected and sending texts, and step 2 sets the position to the share sent, 1024 * 100 /
    // 2600 = 39.4 shown as 39, then 100.
    progress.UploadProgress(0, 2600, 0);
    progress.Show(0);
    progress.UploadProgress(0, 2600, 0);
    progress.UploadProgress(1, 2600, 0);
    progress.UploadProgress(2, 2600, 1024);
    progress.UploadProgress(2, 2600, 2600);
    EXPECT_EQ(dialogs.Calls(), (std::vector<std::string>{
                                   "open 0",
                                   "status Message 1/1: Connecting with server...",
                                   "status Message 1/1: Connected with server.",
                                   "status Message 1/1: Sending message...",
                                   "position 39",
                                   "status Message 1/1: Sending message...",
                                   "position 100",
                               }));
}

TEST_F(SendPipeline, TooManyErrorsAsksForTheEndOnlyForAFullListWithinTheMinutes) {
    using std::chrono::seconds;
    const auto now = std::chrono::system_clock::now();
    struct Case {
        std::uint8_t action;
        int count;
        std::vector<seconds> offsets;
        bool asked;
    };
    // Error times are offsets from now and the window is one minute: three errors over 60 s ask
    // for termination, over 61 s they don't, two errors fall short of a count of 3, and action 0
    // or a count of 0 never asks.
    for (const Case& c : std::vector<Case>{
             {1, 3, {seconds(0), seconds(20), seconds(60)}, true},
             {2, 3, {seconds(0), seconds(20), seconds(61)}, false},
             {2, 3, {seconds(0), seconds(20)}, false},
             {0, 3, {seconds(0), seconds(1), seconds(2)}, false},
             {1, 0, {}, false},
         }) {
        ScriptedSendHost fresh;
        for (const seconds offset : c.offsets) {
            fresh.recentTimes.push_back(now + offset);
        }
        options.SetTooManyErrorsAction(c.action);
        options.SetTooManyErrorsCount(c.count);
        options.SetTooManyErrorsMinutes(1);
        TReportSender local(fresh, dialogs);
        local.CheckTooManyErrors(options);
        // The host records the configured action each time termination is asked for.
        EXPECT_EQ(fresh.terminateAsked,
                  c.asked ? std::vector<std::uint8_t>{c.action} : std::vector<std::uint8_t>{})
            << int(c.action) << " " << c.count << " " << c.offsets.size();
    }
}

TEST_F(SendPipeline, TheProgramEndsOrRestartsOnlyWhenThatWasAskedFor) {
    sender.TerminateIfRequested();
    EXPECT_TRUE(host.terminations.empty());
    // Value 2 is expected to record true and value 1 false, in that call order.
    host.SetTerminateApplication(2);
    sender.TerminateIfRequested();
    host.SetTerminateApplication(1);
    sender.TerminateIfRequested();
    EXPECT_EQ(host.terminations, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace zivovaduv
