/*
 * Runs the report viewer's dialogs and the process-window helpers against a private Xvfb display.
 * XvfbDisplay starts a 1024x768 server, waits until it accepts connections and points DISPLAY at
 * it. ViewerScreens adds a per-process config folder, a click script for the viewer and a started
 * viewer channel. Each ShowAndShoot then shows one dialog on a worker thread while the main thread
 * photographs the display until enough pixels are lit. The ProcessWindows test uses the display
 * fixture alone, to check the union of a process's visible windows and the raising of them.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "exception/base/options/customized_texts.h"
#include "exception/base/options/option_bits.h"
#include "exception/report/viewer_channel/viewer_channel.h"
#include "exception/report/window_utils/process_windows.h"
#include "tests/support/x_display/x_display.h"
#include "tests/support/xvfb_server/xvfb_server.h"

namespace zivovaduv {
namespace {

const std::string kViewer = std::string(VELKORAN_BINARY_DIR) + "/tests/zivovaduv-viewer-scripted";
const std::filesystem::path kShots =
    std::filesystem::path(VELKORAN_BINARY_DIR) / "tests/e2e/zd_viewer_screens";

// A private X display, started and ended by the test.
class XvfbDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP here only ends SetUp, and the test body is then not run; a derived SetUp must
        // check IsSkipped itself.
        if (!std::filesystem::exists("/usr/bin/Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        display_ = server_.Name();
        ASSERT_FALSE(display_.empty());
        // WaitForDisplay polls every 50 ms, so this allows the server about 5 s to come up.
        ASSERT_TRUE(WaitForDisplay(display_, 5000));
        ::setenv("DISPLAY", display_.c_str(), 1);
    }

    // DISPLAY is unset so that a later test in the same process cannot reach a server that has
    // ended.
    void TearDown() override { ::unsetenv("DISPLAY"); }

    velkoran::testing::XvfbServer server_{"1024x768x24"};
    std::string display_;
};

// The viewer's real windows on that display; the pictures stay in the build folder.
class ViewerScreens : public XvfbDisplay {
  protected:
    void SetUp() override {
        XvfbDisplay::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that call, so without this
        // check the viewer would be started with no display.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The process id keeps the folders of runs side by side apart.
        config_ =
            std::filesystem::temp_directory_path() / ("zd_screens_" + std::to_string(::getpid()));
        std::filesystem::create_directories(config_);
        std::filesystem::create_directories(kShots);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("ZIVOVADUV_VIEWER_SCRIPT", "wait:1800;click:ctl2;click:ctl1001", 1);
        // The variables are set before Start, so a viewer the channel launches can inherit them.
        ASSERT_TRUE(channel_.Start(kViewer));
    }

    void TearDown() override {
        // The channel is stopped while DISPLAY still names the server, and QT_QPA_PLATFORM goes
        // back to offscreen for the tests that follow.
        channel_.Stop();
        XvfbDisplay::TearDown();
        ::unsetenv("ZIVOVADUV_VIEWER_SCRIPT");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::filesystem::remove_all(config_);
    }

    int Shot(const std::string& name) {
        return SaveDisplayPicture(display_, (kShots / (name + ".png")).string());
    }

    // Shows the request on a worker, as the processing does, and photographs it until more
    // than Drawn pixels are lit. The first request also starts the dialogs program, which a
    // loaded machine may take seconds for, and the script answers each dialog about two
    // seconds after it shows: the display is looked at often.
    void ShowAndShoot(TViewerShowRequest request, std::uint8_t type, const std::string& name,
                      int drawn) {
        // The worker fills state by reference; it is read only after the join below.
        TDialogOutcomeState state;
        state.WorkingType = type;
        state.SendChosen = true;
        // Only requests of kind Request take the request dialog, which is not expected to set
        // Painted (see the last check).
        const bool reproduce =
            request.Head.DialogKind == static_cast<std::uint8_t>(TViewerDialogKind::Request);
        std::thread worker([&] {
            if (reproduce) {
                ShowRequestDialog(channel_, request, state, {});
            } else {
                ShowExceptionDialog(channel_, request, {}, state, {});
            }
        });
        // Shots are taken every 200 ms until more than drawn pixels are lit or 20 s pass. For
        // example, with drawn 20000 a shot with 20001 lit pixels ends the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int lit = 0;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            lit = Shot(name);
        } while (lit <= drawn && std::chrono::steady_clock::now() < deadline);
        // The join returns once the scripted clicks have answered the dialog.
        worker.join();
        EXPECT_GT(lit, drawn) << name;
        EXPECT_TRUE(state.Painted || reproduce) << name;
    }

    // Builds one exception report with every customized text, a message, a general page and a call
    // stack of two thread headings with their frames and a blank row between them.
    static TViewerShowRequest Report() {
        TViewerShowRequest request;
        request.Head.DialogOptions = 399 | kDialogShowCustomButton;
        request.Head.LogOptions = 48;
        request.Head.TerminateAction = 1;
        request.Head.ShowTerminate = 1;
        request.Head.SendOffered = 1;
        request.Head.SendChosen = 1;
        request.Head.AttachOptions = kAttachScreenshot;
        request.Head.DetailsStartPage = 1;
        const TZivovaDuvTexts& texts = DefaultCustomizedTexts();
        for (int i = 0; i < kCustomizedTextCount; ++i) {
            request.SetCustomizedText(i, texts[static_cast<std::size_t>(i)]);
        }
        request.Texts[kFieldMessage] =
            "Access violation at address 00401008 in module 'velkoran'. Read of address 00000000.";
        request.Texts[kFieldSupportURL] = "http://127.0.0.1/support";
        request.Texts[kFieldGeneralText] =
            "ZivovaDuv 6.0.6\r\n\r\nApplication:\r\n------------------------\r\n  1.2 "
            "Name/Description: velkoran\r\n"
            "  1.3 Version Number  : 1.0.0.0\r\n\r\nException:\r\n------------------------\r\n"
            "  2.2 Address : 00401008\r\n  2.7 ID      : 0A1B";
        auto& stack = request.Lists[kListCallStack];
        stack.push_back({-1, true, 1, {"*Exception Thread: ID=4021; Priority=0; Class="}});
        stack.push_back(
            {3, false, 0, {"00401008", "velkoran", "OrderScreen", "TOrderForm", "Save", "120[4]"}});
        stack.push_back(
            {3,
             false,
             0,
             {"00401100", "velkoran", "OrderScreen", "TOrderForm", "ButtonClick", "88[2]"}});
        stack.push_back({2, false, 0, {"00402200", "velkoran", "", "", "", ""}});
        stack.push_back({-1, false, 0, {"", "", "", "", "", ""}});
        stack.push_back({-1, true, 3, {"Calling Thread: ID=4000; Priority=0; [Main]"}});
        stack.push_back({0, false, 0, {"7F001000", "libc.so.6", "", "", "start", ""}});
        return request;
    }

    std::filesystem::path config_;
    TViewerChannel channel_;
};

// The pixel bounds differ by dialog: an expanded window must light more than 200000 of the
// display's 786432 pixels. The second and third shots reuse expanded, the third with its details
// on page 0.
TEST_F(ViewerScreens, TheDialogsOnARealDisplay) {
    ShowAndShoot(Report(), 3, "detailed_collapsed", 20000);
    TViewerShowRequest expanded = Report();
    expanded.Head.DialogOptions |= kDialogDetailsExpanded | kDialogOwnLook;
    ShowAndShoot(expanded, 3, "detailed_expanded", 200000);
    expanded.Head.DetailsStartPage = 0;
    ShowAndShoot(expanded, 3, "detailed_general", 200000);
    ShowAndShoot(Report(), 2, "error_report", 50000);
    TViewerShowRequest request = Report();
    request.Head.DialogKind = static_cast<std::uint8_t>(TViewerDialogKind::Request);
    ShowAndShoot(request, 0, "request", 20000);

    // The progress window is driven through the same channel: shown, given a message, status and
    // 40 percent, photographed after 1 s and then closed.
    TViewerSendProgressWindow progress(channel_, DefaultCustomizedTexts()[110].data());
    TSendStatus status(progress, "Message");
    progress.Show(0);
    status.SetMessage(1, 2);
    status.SetSendStatus("Connecting with server...");
    status.SetSendProgress(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_GT(Shot("send_progress"), 5000);
    status.CloseSendDialog();
}

}  // namespace
}  // namespace zivovaduv

namespace zivovaduv {
namespace {

using ProcessWindows = XvfbDisplay;

// The two visible windows span 100..400 by 50..250 and 350..550 by 400..500, so their union is
// 100, 50, 550, 500. The hidden window and the one tagged with another pid are left out.
TEST_F(ProcessWindows, RectangleUnionAndBringingToTheFront) {
    void* connection = OpenTestConnection(display_);
    ASSERT_NE(connection, nullptr);
    auto* display = static_cast<_XDisplay*>(connection);
    // With no window for the process yet, Left comes back as -1.
    EXPECT_EQ(GetProcessWindowsRect(display, ::getpid()).Left, -1);  // no window yet
    const long self = ::getpid();
    const unsigned long first = CreateTestWindow(connection, 100, 50, 300, 200, self, true);
    CreateTestWindow(connection, 350, 400, 200, 100, self, true);
    CreateTestWindow(connection, 0, 0, 900, 700, self, false);  // hidden: not counted
    // Created last, this window of another pid starts on top of the stacking order.
    const unsigned long other = CreateTestWindow(connection, 10, 10, 1000, 740, self + 1, true);
    const TWindowRect rect = GetProcessWindowsRect(display, ::getpid());
    EXPECT_EQ(rect.Left, 100);
    EXPECT_EQ(rect.Top, 50);
    EXPECT_EQ(rect.Right, 550);
    EXPECT_EQ(rect.Bottom, 500);
    EXPECT_EQ(StackingOrder(connection).back(), other);

    ASSERT_TRUE(BringApplicationToFront(::getpid()));
    const std::vector<unsigned long> order = StackingOrder(connection);
    EXPECT_NE(order.back(), other);
    // The second window, created after first, is the one expected on top.
    EXPECT_NE(order.back(), first);  // the topmost of the process's windows comes up
    // A pid with no windows gives false.
    EXPECT_FALSE(BringApplicationToFront(self + 2));
    CloseTestConnection(connection);
}

}  // namespace
}  // namespace zivovaduv
