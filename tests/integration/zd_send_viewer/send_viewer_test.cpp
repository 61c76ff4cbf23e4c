/*
 * Drives the report sender through the real scripted viewer process, and sends the library's
 * message boxes to that viewer as well. The fixture gives each test a temporary settings folder
 * and an offscreen Qt platform. It installs a MessageBox service that asks the viewer first and
 * records the box as a fallback when the viewer gives no answer. TWatchedDialogs wraps the
 * viewer's dialogs, forwards every call and logs the order of opens, closes, destroys and messages
 * so a test can compare whole sequences. StartViewer puts the click script in the environment
 * before it launches the viewer, so each script belongs to one start.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "exception/base/options/option_bits.h"
#include "exception/report/send/report_sender.h"
#include "exception/report/send_viewer/viewer_message_box.h"
#include "exception/report/send_viewer/viewer_send_dialogs.h"
#include "tests/integration/zd_mail/mail_fixtures.h"
#include "tests/integration/zd_web/python_peer.h"
#include "tests/support/replaceable_services.h"
#include "tests/support/send_fakes.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;
using namespace zivovaduv::test;

const std::string kViewer = std::string(VELKORAN_BINARY_DIR) + "/tests/zivovaduv-viewer-scripted";
const std::string kWebServer = VELKORAN_SOURCE_DIR "/tests/integration/zd_web/web_server.py";

// The viewer's dialogs, noting how the send drives them: each status line with whether the
// library then sees the progress window open.
class TWatchedDialogs final : public TSendDialogs {
  public:
    explicit TWatchedDialogs(TSendDialogs& real) : real_(real) {}

    void OpenSendProgress(std::uint8_t flag, bool modeless) override {
        real_.OpenSendProgress(flag, modeless);
        calls.push_back("open " + std::to_string(flag) + (modeless ? " modeless" : ""));
    }
    bool SendProgressUp() override { return real_.SendProgressUp(); }
    bool SendProgressOpen() override { return real_.SendProgressOpen(); }
    void SetSendStatus(const std::string& text) override {
        real_.SetSendStatus(text);
        // Only the first status line after another kind of call is logged, so later updates
        // collapse into it: open, status, status, close is logged as "open 1", "status, open",
        // "close".
        if (calls.back().rfind("status", 0) != 0) {
            calls.push_back(std::string("status, ") +
                            (SendProgressWindowOpen() ? "open" : "closed"));
        }
    }
    void SetSendPosition(int percent) override { real_.SetSendPosition(percent); }
    void CloseSendProgress() override {
        real_.CloseSendProgress();
        calls.push_back("close");
    }
    void DestroyModelessSendProgress() override {
        real_.DestroyModelessSendProgress();
        calls.push_back("destroy");
    }
    void ShowSendMessage(const std::string& caption, const std::string& text,
                         TMessageBoxKind kind) override {
        real_.ShowSendMessage(caption, text, kind);
        calls.push_back("message " + caption);
    }

    std::vector<std::string> calls;

  private:
    TSendDialogs& real_;
};

// The real viewer, answering its dialogs through a script, showing the library's message boxes
// as the running library has it do; a box the viewer cannot show is recorded instead.
class SendThroughTheViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/zd_send_viewer_XXXXXX";
        folder = mkdtemp(pattern);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A box the viewer answers returns the viewer's choice; any other box is recorded as
        // "caption: text" and counts as a refusal.
        services.MessageBox = [this](const std::string& caption, const std::string& text,
                                     TMessageBoxKind kind) {
            if (const std::optional<bool> answer =
                    ShowViewerMessageBox(viewer, caption, text, kind)) {
                return *answer;
            }
            fallbackBoxes.push_back(caption + ": " + text);
            return false;
        };
    }
    void TearDown() override {
        // The viewer is stopped before the folder goes, because XDG_CONFIG_HOME points into that
        // folder for the viewer's settings.
        viewer.Stop();
        ::unsetenv("ZIVOVADUV_VIEWER_SCRIPT");
        fs::remove_all(folder);
    }

    // Once the script is set it stays in the environment until TearDown, so a later start in the
    // same test reuses it unless it is set again.
    void StartViewer(const char* script) {
        ::setenv("ZIVOVADUV_VIEWER_SCRIPT", script, 1);
        ASSERT_TRUE(viewer.Start(kViewer));
    }

    fs::path folder;
    TViewerChannel viewer;
    ReplaceableServices services;
    std::vector<std::string> fallbackBoxes;
};

TEST_F(SendThroughTheViewer, ProgressAndResultAreShownByTheViewerForEitherKindOfDialog) {
    StartViewer("click:ctl2");
    SMTPPeer smtp;
    fs::create_directories(folder / "requests");
    TPythonPeer web(kWebServer, {folder / "requests"});
    ASSERT_NE(smtp.Port(), 0);
    ASSERT_NE(web.Port(), 0);
    TZivovaDuvModuleOptions options{"/opt/velkoran/velkoran", false};
    options.SetOutputPath(folder / "logs");
    options.SetEmailSendMode(2);
    options.SetSMTPHost("127.0.0.1");
    options.SetSMTPPort(smtp.Port());
    options.SetEmailRecipients("support@example.test");
    options.SetEmailSubject("R1");
    options.SetWebSendMode(1);
    options.SetWebURL("http://127.0.0.1:" + std::to_string(web.Port()) + "/site/upload.php");
    options.SetAttachOptions(kAttachShowSendProgress | kAttachShowSendResult);
    options.SetThreadOptions(0);
    options.SetTooManyErrorsAction(0);

    ScriptedSendHost host;
    TViewerSendDialogs viewerDialogs(viewer, options.Text(110));
    TWatchedDialogs dialogs(viewerDialogs);
    TReportSender sender(host, dialogs);

    // The same sender and host serve both rounds, and only the call log is cleared, so the peers'
    // counts add up across rounds.
    for (const bool modeless : {false, true}) {
        SCOPED_TRACE(modeless ? "modeless" : "modal");
        dialogs.calls.clear();
        TSendReportData data;
        data.ReportText = "Report text";
        data.TextToSend = "Access violation at address 0000000000401000";
        data.ModelessDialogs = modeless;
        // Returns only once the script has pressed OK on the result message in the viewer.
        ASSERT_TRUE(sender.SendReport(options, data));
        // The mail step destroys a modeless dialog it made; the upload step only closes.
        const std::string open = modeless ? "open 1 modeless" : "open 1";
        EXPECT_EQ(dialogs.calls, (std::vector<std::string>{
                                     open, "status, open", modeless ? "destroy" : "close", open,
                                     "status, open", "close", "message Information."}));
        EXPECT_FALSE(SendProgressWindowOpen());
        // gtest streams the message only when the check fails, so front() is read only when
        // fallbackBoxes holds at least one entry.
        EXPECT_TRUE(fallbackBoxes.empty()) << fallbackBoxes.front();
    }
    // Each round sends once by mail and once by upload, so after the two rounds the peers must
    // show a second connection and a second request file.
    EXPECT_TRUE(smtp.HasConnection(2));
    EXPECT_TRUE(fs::exists(folder / "requests" / "2.req"));
}

TEST_F(SendThroughTheViewer, TheResultFallsBackToTheLibraryBoxWhenTheViewerIsGone) {
    StartViewer("click:ctl2");
    // With the viewer stopped before any dialog is used, the progress window cannot come up and
    // the result message must take the library's fallback path.
    viewer.Stop();
    TViewerSendDialogs dialogs(viewer, "Send.");
    dialogs.OpenSendProgress(1, false);
    EXPECT_FALSE(dialogs.SendProgressUp());
    dialogs.ShowSendMessage("Information.", "The message was sent successfully.",
                            TMessageBoxKind::Information);
    EXPECT_EQ(fallbackBoxes,
              std::vector<std::string>{"Information.: The message was sent successfully."});
}

TEST_F(SendThroughTheViewer, TheLibrarysMessageBoxIsAnsweredByTheViewerWhileItRuns) {
    struct TCase {
        const char* Script;
        TMessageBoxKind Kind;
        bool Answer;
    };
    // Each script clicks one control, and each case pairs it with a box kind and the answer that
    // click must give back to the caller.
    for (const TCase& test : {TCase{"click:ctl6", TMessageBoxKind::AskYesNoError, true},
                              TCase{"click:ctl7", TMessageBoxKind::AskYesNoError, false},
                              TCase{"click:ctl2", TMessageBoxKind::Information, true},
                              TCase{"click:ctl2", TMessageBoxKind::Error, true}}) {
        SCOPED_TRACE(test.Script);
        StartViewer(test.Script);
        EXPECT_EQ(Services().MessageBox("Probably internal bug", "Send it?", test.Kind),
                  test.Answer);
        viewer.Stop();
    }
    EXPECT_TRUE(fallbackBoxes.empty());
    // After the last viewer has been stopped, the same service returns false and records the box
    // instead.
    EXPECT_FALSE(Services().MessageBox("Information", "No viewer.", TMessageBoxKind::Error));
    EXPECT_EQ(fallbackBoxes, std::vector<std::string>{"Information: No viewer."});
}

TEST_F(SendThroughTheViewer, BoxesAskedFromTwoThreadsAtOnceEachGetTheirOwnAnswer) {
    // The two scripted clicks answer two boxes that are open at the same time, and the expected
    // values differ by box. A swapped answer would therefore fail both checks.
    StartViewer("click:ctl7;click:ctl2");
    for (int round = 0; round < 3; ++round) {
        // asked starts as true, so it passes only if the yes/no box really returns false, and told
        // starts as false for the mirror reason.
        bool asked = true;
        bool told = false;
        std::thread background([&] {
            told = Services().MessageBox("Information.", "Sent.", TMessageBoxKind::Information);
        });
        asked = Services().MessageBox("Probably internal bug", "Send it?",
                                      TMessageBoxKind::AskYesNoError);
        background.join();
        EXPECT_FALSE(asked) << round;
        EXPECT_TRUE(told) << round;
    }
    EXPECT_TRUE(fallbackBoxes.empty());
}

}  // namespace
}  // namespace zivovaduv
