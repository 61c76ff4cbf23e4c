/*
 * Drives the detailed dialog through its widgets, found by object name, and checks the dialog's
 * state and the settings file afterwards. The tests cover which pages are built and which opens
 * first, scrolling of a text page, geometry and column widths saved to and read back from the ini,
 * clamping a stored place into the work area, the auto-close count, the outcome built from buttons
 * and check boxes, and switching between collapsed and expanded layouts. They also cover the
 * own-look frame painting and the jump-to-source datagram. Each test starts from the fixture's
 * Request(n) and sets head fields before building the dialog. Pages and placement are already
 * settled right after construction.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "exception/report/viewer/caption_band.h"
#include "exception/report/viewer/detailed_dialog.h"
#include "exception/report/viewer/error_report_dialog.h"
#include "exception/report/viewer/report_list_view.h"
#include "exception/report/viewer_channel/jump_to_source.h"
#include "tests/support/private_network.h"
#include "tests/unit/zd_viewer/viewer_fixture.h"

namespace zivovaduv {
namespace {

using Page = TDetailsPage;

// LogOptions chooses the page set and DetailsStartPage the page shown first. In these cases 16
// adds modules and processes, 32 adds assembler and CPU, and 48 adds all four. The start page
// numbers the six kinds in full order: 3 is processes, 4 assembler and 5 CPU. A start page whose
// kind is hidden, such as 2 (modules) under 32, falls back to General. The tab bar must have one
// tab per page.
TEST_F(ViewerTest, PageSetsFollowTheLogOptions) {
    struct Case {
        std::uint8_t LogOptions;
        std::uint8_t StartPage;
        std::vector<Page> Pages;
        Page First;
    };
    const Case cases[] = {
        {0, 0, {Page::General, Page::CallStack}, Page::General},
        {16, 3, {Page::General, Page::CallStack, Page::Modules, Page::Processes}, Page::Processes},
        // Modules and processes hidden: the assembler page is the third tab and is found by
        // its own kind, not by its number among all six.
        {32, 4, {Page::General, Page::CallStack, Page::Assembler, Page::CPU}, Page::Assembler},
        {32, 2, {Page::General, Page::CallStack, Page::Assembler, Page::CPU}, Page::General},
        {48,
         5,
         {Page::General, Page::CallStack, Page::Modules, Page::Processes, Page::Assembler,
          Page::CPU},
         Page::CPU},
    };
    for (const Case& c : cases) {
        TViewerShowRequest request = Request(3);
        request.Head.LogOptions = c.LogOptions;
        request.Head.DetailsStartPage = c.StartPage;
        TDetailedDialog dialog(request, {});
        EXPECT_EQ(dialog.Pages(), c.Pages) << int(c.LogOptions);
        EXPECT_EQ(dialog.CurrentPage(), c.First) << int(c.LogOptions);
        EXPECT_EQ(dialog.findChild<QTabBar*>("ctl1000")->count(), static_cast<int>(c.Pages.size()));
    }
}

// The 200 field lines make the general page taller than its view. After showing, the caret must be
// at position 0 and the scroll bar within one line of the top.
TEST_F(ViewerTest, ATextPageOpensOnItsFirstLines) {
    TViewerShowRequest request = Request(3);
    request.Head.DialogOptions |= kDialogDetailsExpanded;
    std::string general = "ZivovaDuv 6.0.6\r\n\r\nException:\r\n----------\r\n";
    for (int field = 1; field <= 200; ++field) {
        general += "  2." + std::to_string(field) + " Field: value\r\n";
    }
    request.Texts[kFieldGeneralText] = general;
    TDetailedDialog dialog(request, {});
    dialog.show();
    QApplication::processEvents();
    auto* text = dialog.findChild<QTextEdit*>("ctl103");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textCursor().position(), 0);
    EXPECT_LT(text->verticalScrollBar()->value(), text->fontMetrics().lineSpacing());
}

// The first dialog lives in its own scope. It is resized, moved and given column widths on two
// pages, then closed with ctl2 before the ini is read. The call-stack width is written when its
// page is left by SelectPage.
TEST_F(ViewerTest, GeometryAndColumnWidthsComeBackFromTheIniFile) {
    TViewerShowRequest request = Request(3);
    request.Head.DialogOptions |= kDialogDetailsExpanded;
    request.Head.DetailsStartPage = 1;
    {
        TDetailedDialog dialog(request, {});
        dialog.show();
        dialog.resize(700, 450);
        dialog.move(40, 50);
        auto* list = dialog.PageWidget()->findChild<TReportListView*>("ctl103");
        list->horizontalHeader()->resizeSection(0, 150);
        dialog.SelectPage(2);  // the call-stack page closes and writes its widths
        auto* modules = dialog.PageWidget()->findChild<TReportListView*>("ctl103");
        modules->horizontalHeader()->resizeSection(5, 111);  // Modified
        modules->horizontalHeader()->resizeSection(6, 333);  // Path
        dialog.findChild<QPushButton*>("ctl2")->click();
    }
    // Each size, place, state and width key must appear in the ini, and the whole file is printed
    // for any that is missing. A second dialog built from the same request must take back the
    // place, size and the first call-stack column width without being shown.
    const std::string ini = Ini();
    for (const char* line : {"Width=700", "Height=450", "Left=40", "Top=50", "WindowsState=1",
                             "Col0=150", "ColMod6=111", "ColMod5=333"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    }
    TDetailedDialog again(request, {});
    EXPECT_EQ(QRect(again.pos(), again.size()), QRect(40, 50, 700, 450));
    EXPECT_EQ(
        again.PageWidget()->findChild<TReportListView*>("ctl103")->horizontalHeader()->sectionSize(
            0),
        150);
}

// ClampToWorkArea moves only the top-left and keeps the size, with room for the caption at the
// bottom. For 745x468 at 900,700 this gives x 1280-745=535 and y 1000-468-20=512. A window far off
// to the left or above, or larger than the area, goes to 0,0.
TEST_F(ViewerTest, StoredPlaceOutsideTheWorkAreaIsPulledBack) {
    const QRect work(0, 0, 1280, 1000);
    struct Case {
        QRect Window;
        QPoint Expected;
    };
    const int caption = 20;
    for (const Case& c : {Case{{100, 100, 745, 468}, {100, 100}},
                          Case{{900, 700, 745, 468}, {535, 512}},  // past the right and bottom
                          Case{{-2500, -300, 745, 468}, {0, 0}},   // a monitor that is gone
                          Case{{10, 10, 1400, 1100}, {0, 0}}}) {   // larger than the area
        EXPECT_EQ(ClampToWorkArea(c.Window, caption, work).topLeft(), c.Expected) << c.Window.x();
        EXPECT_EQ(ClampToWorkArea(c.Window, caption, work).size(), c.Window.size());
    }
    // A saved place far beyond the area is clamped again on loading, by the same rule. For 700x400
    // at 5000,4000 this gives x 1280-700=580 and y 1000-400-20=580.
    TDialogCoordinates far;
    far.Window = QRect(5000, 4000, 700, 400);
    SaveDialogCoordinates(far);
    const TDialogCoordinates loaded = LoadDialogCoordinates(work, caption);
    EXPECT_EQ(loaded.Window, QRect(580, 580, 700, 400));
}

// A hand-edited settings file with a place or size no screen has puts the dialog in its
// default size, inside the work area.
TEST_F(ViewerTest, APlaceOrSizeOutsideASaneRangeIsTakenAsAbsent) {
    // Before each dialog the settings file is rewritten with only a [Coordinates] section holding
    // values at and past the int limits, zero or negative. Each time the dialog must take its
    // default 745x468 size and fit inside GetWorkArea's rectangle.
    TViewerShowRequest request = Request(3);
    request.Head.DialogOptions |= kDialogDetailsExpanded;
    const QRect work = GetWorkArea(nullptr);
    for (const char* values :
         {"Left=2147483647\r\nWidth=-2147483648\r\n", "Top=-2147483648\r\nHeight=2147483647\r\n",
          "Left=-99999999999\r\nWidth=0\r\nHeight=-3\r\n"}) {
        QFile file(QString::fromStdString(UserSettingsFile()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((std::string("[Coordinates]\r\n") + values).c_str());
        file.close();
        TDetailedDialog dialog(request, {});
        const QRect placed(dialog.pos(), dialog.size());
        EXPECT_TRUE(work.contains(placed)) << values << placed.x() << "," << placed.y();
        EXPECT_EQ(placed.size(), QSize(745, 468)) << values;
    }
}

// The ticks are called directly rather than waiting on a timer. With five seconds, four ticks
// count 4, a mouse move over a child button resets the count to 0, and the fifth tick after the
// reset hides the dialog. The outcome then has WorkingType 0.
TEST_F(ViewerTest, AutoCloseCountRestartsOnMouseMoves) {
    TViewerShowRequest request = Request(3);
    request.Head.AutoCloseSeconds = 5;
    TDetailedDialog dialog(request, {});
    dialog.show();
    for (int i = 0; i < 4; ++i) {
        dialog.AutoCloseTick();
    }
    EXPECT_EQ(dialog.AutoCloseCount(), 4);
    QWidget* button = dialog.findChild<QPushButton*>("ctl2");
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_EQ(dialog.AutoCloseCount(), 0);
    for (int i = 0; i < 4; ++i) {
        dialog.AutoCloseTick();
    }
    EXPECT_TRUE(dialog.isVisible());
    dialog.AutoCloseTick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Outcome().Head.WorkingType, 0);
}

// Send and screenshot start ticked from the request, and unticking ctl3000 disables ctl4000. After
// ctl5000 is clicked and ctl3 pressed, the outcome has send off, the copy-to-clipboard flag set,
// termination requested and WorkingType 0.
TEST_F(ViewerTest, ButtonsAndCheckBoxesMakeTheOutcome) {
    TViewerShowRequest request = Request(3);
    request.Head.SendChosen = 1;
    request.Head.AttachScreenshot = 1;
    request.Head.AttachOptions = kAttachScreenshot;
    {
        TDetailedDialog dialog(request, {});
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("ctl3000")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("ctl4000")->isChecked());
        dialog.findChild<QCheckBox*>("ctl3000")->click();  // unticking send disables the screenshot
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("ctl4000")->isEnabled());
        dialog.findChild<QCheckBox*>("ctl5000")->click();
        dialog.findChild<QPushButton*>("ctl3")->click();
        const TViewerOutcomeHead& head = dialog.Outcome().Head;
        EXPECT_EQ(head.SendChosen, 0);
        EXPECT_EQ(head.CopyToClipboard, 1);
        EXPECT_EQ(head.TerminateRequested, 1);
        EXPECT_EQ(head.WorkingType, 0);
    }
    // With the custom button shown, ctl5 calls the callback exactly once. The dialog stays visible
    // when the callback returns false and closes when it returns true.
    request.Head.DialogOptions |= kDialogShowCustomButton;
    for (const bool closes : {false, true}) {
        int presses = 0;
        TDetailedDialog dialog(request, [&] {
            ++presses;
            return closes;
        });
        dialog.show();
        dialog.findChild<QPushButton*>("ctl5")->click();
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(dialog.isVisible(), !closes);
    }
}

// The collapsed layout shows "&Details >>" and the short message. Clicking the button switches to
// the expanded layout with the general message and the tab bar. Clicking again hides the tab bar
// and writes the expanded size to the ini.
TEST_F(ViewerTest, DetailsButtonSwitchesBetweenTheLayouts) {
    TDetailedDialog dialog(Request(3), {});
    dialog.show();
    auto* details = dialog.findChild<QPushButton*>("ctl4");
    auto* message = dialog.findChild<QLabel*>("ctl101");
    EXPECT_FALSE(dialog.Expanded());
    EXPECT_EQ(details->text(), "&Details >>");
    EXPECT_TRUE(message->text().startsWith("Access violation"));
    details->click();
    EXPECT_TRUE(dialog.Expanded());
    EXPECT_EQ(details->text(), "<< &Details");
    EXPECT_TRUE(message->text().startsWith("An error has occurred during program execution."));
    EXPECT_TRUE(dialog.findChild<QTabBar*>("ctl1000")->isVisible());
    details->click();
    EXPECT_FALSE(dialog.findChild<QTabBar*>("ctl1000")->isVisible());
    EXPECT_NE(Ini().find("Width="), std::string::npos);  // collapsing saved the expanded place
}

}  // namespace
}  // namespace zivovaduv

namespace zivovaduv {
namespace {

// The grabbed image is checked at fixed pixels along the caption band's bottom row. Each edge is
// 151 grey darkened by 4%, giving 145, a second step two pixels in gives 139, and the centre is
// dark. The corner holds the outline colour, x 1 holds the border and the client centre holds the
// face colour. The ctl2 button must lie inside the client rectangle, not in the band.
TEST_F(ViewerTest, OwnLookDrawsItsCaptionBandAndFrame) {
    TViewerShowRequest request = Request(3);
    request.Head.DialogOptions |= kDialogOwnLook;
    TDetailedDialog dialog(request, {});
    dialog.show();
    ASSERT_TRUE(dialog.HasOwnCaption());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    const QImage image = dialog.grab().toImage();
    const QRect band = OwnCaptionRect(dialog.rect());
    const int y = band.bottom();  // below the title text
    // Inactive in the offscreen test: base 151 grey, 4% darker per step from the ends inwards.
    const QColor outer = image.pixelColor(band.left(), y);
    EXPECT_EQ(outer, QColor(145, 145, 145));
    EXPECT_EQ(image.pixelColor(band.left() + 2, y), QColor(139, 139, 139));
    EXPECT_EQ(image.pixelColor(band.right(), y), outer);
    EXPECT_LT(image.pixelColor(band.center().x(), y).red(), 40);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(48, 48, 48));                         // outline
    EXPECT_EQ(image.pixelColor(1, dialog.height() / 2), QColor(96, 96, 96));       // border
    EXPECT_EQ(image.pixelColor(dialog.Client().center()), QColor(212, 208, 200));  // face
    EXPECT_GE(dialog.findChild<QPushButton*>("ctl2")->geometry().top(), dialog.Client().top());
}

// The same own-look option leaves the error-report dialog with the system frame and caption.
TEST_F(ViewerTest, ErrorReportDialogKeepsTheSystemCaption) {
    TViewerShowRequest request = Request(2);
    request.Head.DialogOptions |= kDialogOwnLook;
    TErrorReportDialog dialog(request, {});
    EXPECT_FALSE(dialog.HasOwnCaption());
    EXPECT_FALSE(dialog.windowFlags() & Qt::FramelessWindowHint);
}

}  // namespace
}  // namespace zivovaduv

namespace zivovaduv {
namespace {

// Binds a datagram socket under the name "ZivovaDuv3" before the dialog exists, so the record sent
// on activation can be read back. Activating call-stack row 1 must send one 376-byte record equal
// to BuildJumpToSourceRecord of the expected fields, with the unit name trimmed.
TEST_F(ViewerTest, ActivatingACallStackLineJumpsToTheSource) {
    velkoran::testing::EnterPrivateNetwork();
    const int slot = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const char name[] = "ZivovaDuv3";
    // The zero-initialised address leaves sun_path[0] as NUL, which makes this a Linux
    // abstract-namespace name. Only the ten name characters are copied, without a terminator.
    std::memcpy(address.sun_path + 1, name, sizeof(name) - 1);
    // The length is the path offset plus the leading NUL plus the ten characters, which is exactly
    // offsetof plus sizeof(name).
    ASSERT_EQ(::bind(slot, reinterpret_cast<sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + sizeof(name))),
              0)
        << std::strerror(errno);
    TViewerShowRequest request = Request(3);
    request.Head.DetailsStartPage = 1;
    TDetailedDialog dialog(request, {});
    auto* list = dialog.PageWidget()->findChild<TReportListView*>("ctl103");
    emit list->itemActivated(list->item(1, 0));
    TJumpToSourceRecord record{};
    // MSG_DONTWAIT makes recv fail at once instead of blocking if the dialog sent nothing.
    ASSERT_EQ(::recv(slot, record.data(), record.size(), MSG_DONTWAIT), 376);
    TJumpToSource expected;
    expected.Unit = "OrderScreen";  // trimmed
    expected.ClassName = "TOrderForm";
    expected.Procedure = "Save";
    expected.Line = 120;
    expected.Offset = 4;
    expected.LinkTime = 0x0123456789ABCDEFULL;
    EXPECT_EQ(record, BuildJumpToSourceRecord(expected));

    // A row without a line folds its group instead, and sends nothing.
    emit list->itemActivated(list->item(2, 0));
    EXPECT_FALSE(list->IsExpanded(0));
    // With nothing queued, the non-blocking recv returns a negative value, which shows that no
    // second record went out.
    EXPECT_LT(::recv(slot, record.data(), record.size(), MSG_DONTWAIT), 0);
    ::close(slot);
}

}  // namespace
}  // namespace zivovaduv
