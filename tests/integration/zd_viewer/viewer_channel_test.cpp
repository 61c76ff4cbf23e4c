#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "exception/base/options/customized_texts.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/last_error.h"
#include "exception/report/viewer_channel/viewer_channel.h"

namespace zivovaduv {
namespace {

const std::string kViewer = std::string(VELKORAN_BINARY_DIR) + "/tests/zivovaduv-viewer-scripted";
const std::string kWaitingViewer =
    std::string(VELKORAN_BINARY_DIR) + "/exception/report/viewer/zivovaduv-viewer";

// The real viewer, answering through a script as a user would, in a private settings folder.
class ViewerChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_ =
            std::filesystem::temp_directory_path() / ("zd_viewer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        channel_.Stop();
        ::unsetenv("ZIVOVADUV_VIEWER_SCRIPT");
        std::filesystem::remove_all(config_);
    }

    void Start(const char* script) {
        ::setenv("ZIVOVADUV_VIEWER_SCRIPT", script, 1);
        ASSERT_TRUE(channel_.Start(kViewer));
    }

    static TViewerShowRequest Request() {
        TViewerShowRequest request;
        request.Head.DialogOptions = 399 | kDialogShowCustomButton;
        request.Head.LogOptions = 48;
        request.Head.TerminateAction = 1;
        request.Head.ShowTerminate = 1;
        request.Head.SendOffered = 1;
        const TZivovaDuvTexts& texts = DefaultCustomizedTexts();
        for (int i = 0; i < kCustomizedTextCount; ++i) {
            request.SetCustomizedText(i, texts[static_cast<std::size_t>(i)]);
        }
        request.Texts[kFieldMessage] = "Access violation at address 00401008.";
        request.Lists[kListCallStack].push_back({-1, true, 1, {"Exception Thread: ID=1"}});
        return request;
    }

    // The viewer as the library starts it, in a folder of its own where the dialogs program
    // beside it is Dialogs (the tests' scripted one unless told), or none when Dialogs is empty.
    std::string WaitingViewer(const std::string& dialogs = kViewer,
                              const std::string& folderName = "program") {
        const std::filesystem::path folder = config_ / folderName;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(kWaitingViewer, folder / "zivovaduv-viewer");
        if (!dialogs.empty()) {
            std::filesystem::create_symlink(dialogs, folder / "zivovaduv-viewer-dialogs");
        }
        return folder / "zivovaduv-viewer";
    }

    // The tests' scripted dialogs program, starting Seconds late as on a loaded machine.
    std::string SlowDialogs(int seconds) {
        const std::filesystem::path script = config_ / "slow-dialogs";
        std::ofstream(script) << "#!/bin/sh\nsleep " << seconds << "\nexec '" << kViewer
                              << "' \"$@\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    // The program the viewer process runs once it has started, and whether it has Qt loaded.
    static std::pair<std::string, bool> Running(pid_t viewer) {
        const std::filesystem::path process = "/proc/" + std::to_string(viewer);
        std::string program;
        for (int tries = 0; tries < 200; ++tries) {
            program = std::filesystem::read_symlink(process / "exe").filename();
            if (program.rfind("test_", 0) != 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream maps(process / "maps");
        std::stringstream mapped;
        mapped << maps.rdbuf();
        return {program, mapped.str().find("libQt6") != std::string::npos};
    }

    std::filesystem::path config_;
    TViewerChannel channel_;
};

// The program's main thread keeps its windows answering while, and only while, a dialog
// waits for the user or the send's progress is shown.
TEST_F(ViewerChannelTest, SaysADialogIsShownUntilItsAnswerArrives) {
    Start("wait:300;click:ctl1001");
    EXPECT_FALSE(channel_.Showing());
    TDialogOutcomeState state;
    state.WorkingType = 2;
    std::atomic<bool> answered{false};
    std::thread worker([&] {
        ShowExceptionDialog(channel_, Request(), {}, state, {});
        answered = true;
    });
    bool seen = false;
    while (!answered && !seen) {
        seen = channel_.Showing();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(channel_.Showing());

    ASSERT_TRUE(channel_.SendProgress(TViewerPacketKind::ProgressShow, 0, "Send."));
    EXPECT_TRUE(channel_.Showing());
    channel_.SendProgress(TViewerPacketKind::ProgressClose, 0);
    EXPECT_FALSE(channel_.Showing());
}

TEST_F(ViewerChannelTest, ChoiceArrivesWhileTheMainThreadIsBlocked) {
    Start("set:ctl111=user@example.com;set:ctl109=Saved the order;click:ctl1000");
    std::string report = "ZivovaDuv 6.0.6\r\n\r\nUser:\r\n-----\r\n  3.3 Email: \r\n\r\n";
    TDialogOutcomeState state;
    state.WorkingType = 2;
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    std::thread worker([&] {
        ShowExceptionDialog(channel_, Request(), {}, state, {&report});
        const char byte = 1;
        EXPECT_EQ(::write(done[1], &byte, 1), 1);
    });
    // The main thread does nothing but wait in the kernel, as a frozen program would.
    char byte = 0;
    EXPECT_EQ(::read(done[0], &byte, 1), 1);
    worker.join();
    ::close(done[0]);
    ::close(done[1]);

    EXPECT_TRUE(state.Painted);
    EXPECT_TRUE(state.SendChosen);
    EXPECT_EQ(state.WorkingType, 0);
    EXPECT_EQ(state.Email, "user@example.com");
    EXPECT_EQ(state.ReproduceText, "Saved the order");
    EXPECT_NE(report.find("  7.1 Request: Saved the order"), std::string::npos) << report;
    EXPECT_NE(report.find("  3.3 Email: user@example.com"), std::string::npos) << report;
    std::ifstream ini(config_ / "ZivovaDuv" / "ZivovaDuv.ini");
    std::stringstream stored;
    stored << ini.rdbuf();
    EXPECT_NE(stored.str().find("Email=user@example.com"), std::string::npos);
}

TEST_F(ViewerChannelTest, CustomButtonRunsInTheProgramAndCanCloseTheDialog) {
    Start("click:ctl5");
    int presses = 0;
    TExceptionDialogEvents events;
    events.OnCustomButton = [&] {
        ++presses;
        return true;
    };
    TDialogOutcomeState state;
    state.WorkingType = 3;
    ShowExceptionDialog(channel_, Request(), events, state, {});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(state.WorkingType, 0);
    EXPECT_TRUE(state.Painted);
}

TEST_F(ViewerChannelTest, ClearedTerminateShowsTheDialogAgain) {
    Start("click:ctl3");
    int asked = 0;
    TExceptionDialogEvents events;
    events.OnTerminating = [&] { return ++asked == 2; };
    TDialogOutcomeState state;
    state.WorkingType = 3;
    ShowExceptionDialog(channel_, Request(), events, state, {});
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(state.TerminateRequested);
}

// A viewer that ends before its first answer (none at all, or one whose dialogs program is
// missing) is seen as gone when its end of the channel closes, not after a time limit.
TEST_F(ViewerChannelTest, GoneViewerIsAShowErrorNotAHang) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "waiting viewer without its dialogs program" : "no viewer");
        ASSERT_TRUE(channel_.Start(waiting ? WaitingViewer("") : "/bin/true"));
        TDialogOutcomeState state;
        state.WorkingType = 3;
        ClearZivovaDuvError();
        const auto started = std::chrono::steady_clock::now();
        ShowExceptionDialog(channel_, Request(), {}, state, {});
        EXPECT_LT(std::chrono::steady_clock::now() - started,
                  std::chrono::milliseconds(kViewerSilenceLimitMs));
        EXPECT_FALSE(state.Painted);
        EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeShowError);
    }
}

TEST_F(ViewerChannelTest, ViewerEndsWithTheProgramsEnd) {
    Start("");
    const pid_t viewer = channel_.ViewerPid();
    ASSERT_GT(viewer, 0);
    EXPECT_EQ(::getsid(viewer), viewer);  // a session of its own
    channel_.Stop();
    EXPECT_NE(::kill(viewer, 0), 0);
}

// Started with the program, the viewer waits for the first report without Qt; the report makes
// it the dialogs program, in the same process, and the dialog is answered as before.
TEST_F(ViewerChannelTest, ViewerLoadsItsDialogsOnlyForTheFirstReport) {
    ::setenv("ZIVOVADUV_VIEWER_SCRIPT", "click:ctl1001", 1);
    ASSERT_TRUE(channel_.Start(WaitingViewer()));
    const pid_t viewer = channel_.ViewerPid();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Running(viewer), std::make_pair(std::string("zivovaduv-viewer"), false));

    TDialogOutcomeState state;
    state.WorkingType = 2;
    ShowExceptionDialog(channel_, Request(), {}, state, {});
    EXPECT_TRUE(state.Painted);
    EXPECT_EQ(Running(viewer), std::make_pair(std::string("zivovaduv-viewer-scripted"), true));
}

// On a cold or loaded machine the dialogs program may take longer to start than a dialog may
// stay silent; the first report still gets its dialog and its answer, both one that fits the
// channel and one that fills it before the viewer reads (side by side, to wait for one start).
TEST_F(ViewerChannelTest, FirstReportWaitsForASlowStartOfTheDialogs) {
    ::setenv("ZIVOVADUV_VIEWER_SCRIPT", "click:ctl1001", 1);
    const std::string dialogs = SlowDialogs(kViewerSilenceLimitMs / 1000 + 1);
    TViewerShowRequest large = Request();
    for (int i = 0; i < 400; ++i) {
        large.Lists[kListModules].push_back(
            {-1, false, 0, {"libmodule" + std::to_string(i) + ".so", "/usr/lib", "1.0.0"}});
    }
    TViewerChannel largeChannel;
    ASSERT_TRUE(channel_.Start(WaitingViewer(dialogs, "small")));
    ASSERT_TRUE(largeChannel.Start(WaitingViewer(dialogs, "large")));
    TDialogOutcomeState small;
    TDialogOutcomeState filled;
    small.WorkingType = filled.WorkingType = 2;
    std::thread filling([&] { ShowExceptionDialog(largeChannel, large, {}, filled, {}); });
    ShowExceptionDialog(channel_, Request(), {}, small, {});
    filling.join();
    EXPECT_TRUE(small.Painted);
    EXPECT_TRUE(filled.Painted);
}

}  // namespace
}  // namespace zivovaduv
