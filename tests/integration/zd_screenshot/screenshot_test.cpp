/*
 * Integration tests that capture screenshots on a private 800 x 600 Xvfb screen at 96 dpi. The
 * screen holds a grey form owned by this process, with a white control inside it, and a blue
 * window owned by no process. Each fixture test installs a focus adapter, captures and saves a PNG
 * on a worker thread, then checks pixels of the loaded picture against the window colours. SetUp
 * and TearDown bracket every test so that the adapter, the recorded focus snapshot and the
 * taken-screenshot state do not carry into the next test.
 */
#include "exception/report/screenshot/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <thread>

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/paths.h"
#include "exception/report/files/report_files.h"
#include "exception/report/gui/gui_adapter.h"
#include "exception/report/sysinfo/computer_info.h"
#include "tests/integration/zd_screenshot/test_display.h"
#include "tests/integration/zd_screenshot/test_windows.h"

namespace zivovaduv {
namespace {

using TColors = TTestWindows;
constexpr std::uint32_t kRed = 0xFF0000;

// Reports the focused control in screen coordinates. The form sits at (50, 40) and the control at
// (30, 50) inside it, 120 x 25, so the rectangle is (80, 90)-(200, 115).
class TFocusAdapter : public TZivovaDuvGuiAdapter {
  public:
    TZivovaDuvFocusSnapshot TakeFocusSnapshot() override {
        TZivovaDuvFocusSnapshot snapshot;
        snapshot.FormClass = "TForm1";
        snapshot.ControlClass = "QLineEdit";
        snapshot.ControlRect = TScreenRect{80, 90, 200, 115};
        return snapshot;
    }
};

class TScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(FDisplay.Display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(FWindows.Open(FDisplay.Display()));
        // The adapter is installed before RecordFocusSnapshot so that the recorded snapshot is the
        // one TFocusAdapter returns.
        SetGuiAdapter(&FAdapter);
        RecordFocusSnapshot();
    }
    void TearDown() override {
        // Removing the adapter, recording again, freeing the picture and clearing the taken flag
        // leave nothing of this test for the next capture.
        SetGuiAdapter(nullptr);
        RecordFocusSnapshot();
        FreeScreenshot();
        SetScreenshotTaken(false);
    }

    // Captures on a worker thread, as the exception processing does, and reads the saved
    // file back with Qt's PNG reader.
    QImage CaptureAndLoad(std::uint16_t attachOptions) {
        TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
        options.SetAttachOptions(attachOptions | kAttachScreenshot);
        const std::string fileName = GetScreenshotFileName(options);
        TScreenshotResult result = TScreenshotResult::Failed;
        bool saved = false;
        std::thread worker([&] {
            result = CaptureScreenshot(options);
            saved = SaveScreenshotToFile(fileName);
        });
        worker.join();
        EXPECT_EQ(result, TScreenshotResult::Captured);
        EXPECT_TRUE(saved);
        EXPECT_EQ(GetTakenScreenshotFileName(options), fileName);
        QImage image;
        EXPECT_TRUE(image.load(QString::fromStdString(fileName), "PNG"));
        return image;
    }

    // Drops the alpha byte so that results compare directly with the 0xRRGGBB window colours.
    static std::uint32_t At(const QImage& image, int x, int y) {
        return image.pixel(x, y) & 0xFFFFFF;
    }

    TTestDisplay FDisplay;
    TTestWindows FWindows;
    TFocusAdapter FAdapter;
};

TEST_F(TScreenshotTest, FramesTheFocusedControlAndDrawsTheCursor) {
    // The pointer rests over the form, away from the control.
    FWindows.MovePointer(300, 200);
    const TTestWindows::TCursor cursor = FWindows.Cursor();
    ASSERT_EQ(cursor.X, 300);
    ASSERT_EQ(cursor.Y, 200);

    const QImage image = CaptureAndLoad(0);
    // Only this process's form is taken, not the stranger's window.
    ASSERT_EQ(image.width(), 300);
    ASSERT_EQ(image.height(), 200);

    // The control lies at (30, 50)-(150, 75) in the picture; both frames run along its
    // inside edge.
    const int left = 30, top = 50, right = 150, bottom = 75;
    for (int x = left; x < right; ++x) {
        // These rows draw a frame two pixels thick along the top and bottom edges, here y = 50,
        // 51, 73 and 74.
        for (const int y : {top, top + 1, bottom - 2, bottom - 1}) {
            ASSERT_EQ(At(image, x, y), kRed) << x << "," << y;
        }
    }
    for (int y = top; y < bottom; ++y) {
        for (const int x : {left, left + 1, right - 2, right - 1}) {
            ASSERT_EQ(At(image, x, y), kRed) << x << "," << y;
        }
    }
    // Just inside the two-pixel frame the control's white shows; one pixel left of it or below it,
    // the form's grey shows.
    EXPECT_EQ(At(image, left + 2, top + 2), TColors::kControlColor);
    EXPECT_EQ(At(image, right - 3, bottom - 3), TColors::kControlColor);
    EXPECT_EQ(At(image, left - 1, top), TColors::kFormColor);
    EXPECT_EQ(At(image, left, bottom), TColors::kFormColor);
    EXPECT_EQ(At(image, 5, 5), TColors::kFormColor);

    // Every opaque pixel of the cursor sits at the pointer less its hot spot.
    int opaque = 0;
    for (int row = 0; row < cursor.Height; ++row) {
        for (int column = 0; column < cursor.Width; ++column) {
            const auto pixel =
                static_cast<std::uint32_t>(cursor.Pixels[row * cursor.Width + column]);
            // The pixels are premultiplied ARGB, so only a fully opaque pixel keeps its colour
            // after drawing; partly transparent ones are skipped.
            if (pixel >> 24 != 0xFF) {
                continue;
            }
            ++opaque;
            // The pointer position less the hot spot is where the cursor image starts on screen.
            // Subtracting the form's origin (50, 40) gives picture coordinates: a pointer at x 300
            // with hot spot 0 puts column 0 at x = 250.
            const int x = cursor.X - cursor.XHot - 50 + column;
            const int y = cursor.Y - cursor.YHot - 40 + row;
            ASSERT_EQ(At(image, x, y), pixel & 0xFFFFFF) << x << "," << y;
        }
    }
    // Guards against a cursor with so few opaque pixels that the loop above checks almost nothing.
    EXPECT_GT(opaque, 10);
}

TEST_F(TScreenshotTest, ActiveWindowOnly) {
    FWindows.FocusStranger();
    const QImage image = CaptureAndLoad(kAttachForegroundWindowOnly);
    // With the stranger focused and only the foreground window asked for, the picture is the
    // stranger's 100 x 100 window.
    ASSERT_EQ(image.width(), 100);
    ASSERT_EQ(image.height(), 100);
    EXPECT_EQ(At(image, 50, 50), TColors::kStrangerColor);
}

TEST_F(TScreenshotTest, WholeScreenWithoutWindowsOfThisProcess) {
    FWindows.DisownForm();
    const QImage image = CaptureAndLoad(0);
    // No window carries this process's id, so the whole screen is taken. (550, 350) falls inside
    // the stranger at (500, 300), and (55, 45) falls inside the form but outside its control.
    ASSERT_EQ(image.width(), 800);
    ASSERT_EQ(image.height(), 600);
    EXPECT_EQ(At(image, 550, 350), TColors::kStrangerColor);
    EXPECT_EQ(At(image, 55, 45), TColors::kFormColor);
}

TEST_F(TScreenshotTest, DisplayValues) {
    // Both texts follow from the Xvfb that TTestDisplay starts with screen 800x600x24 and -dpi 96.
    EXPECT_EQ(GetDisplayModeText(), "800 x 600, 24 bit");
    EXPECT_EQ(GetDisplayDPIText(), "96");
}

TEST(TScreenshotNoDisplayTest, NoDisplayNoPicture) {
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    std::filesystem::remove(GetTempFolder() + "Screenshot.png");
    // Setting the flag first shows that a capture without a display clears it.
    SetScreenshotTaken(true);
    EXPECT_EQ(CaptureScreenshot(options), TScreenshotResult::NoDisplay);
    EXPECT_FALSE(ScreenshotTaken());
    EXPECT_FALSE(SaveScreenshotToFile(GetTempFolder() + "Screenshot.png"));
    EXPECT_FALSE(FileExists(GetTempFolder() + "Screenshot.png"));
    EXPECT_EQ(GetDisplayModeText(), "");
    EXPECT_EQ(GetDisplayDPIText(), "");
    // DISPLAY is put back only when it was set before the test began.
    if (saved != nullptr) {
        setenv("DISPLAY", previous.c_str(), 1);
    }
}

}  // namespace
}  // namespace zivovaduv
