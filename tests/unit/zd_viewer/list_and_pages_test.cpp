/*
 * Covers three separate pieces. The report list view is checked for rendered colours, folding
 * groups under header rows and indentation of nested rows. The rich-text reader is checked loading
 * the RTF built for the general and CPU pages, including malformed numbers. The send progress
 * dialog is driven from another thread. Columns and Fill build the same six-column list with two
 * headers, a blank row and three entries for the list tests.
 */
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

#include <atomic>
#include <thread>

#include "exception/report/mail/send_progress.h"
#include "exception/report/rtf_pages/rtf_pages.h"
#include "exception/report/viewer/report_list_view.h"
#include "exception/report/viewer/rtf_reader.h"
#include "exception/report/viewer/send_progress_dialog.h"
#include "tests/unit/zd_viewer/viewer_fixture.h"

namespace zivovaduv {
namespace {

// Each column gives a caption, a key, a width and an alignment; only the line column is
// right-aligned.
std::vector<TListColumn> Columns() {
    return {{"Address", "Col0", 89, Qt::AlignLeft},    {"Module", "Col1", 92, Qt::AlignLeft},
            {"Unit", "Col2", 126, Qt::AlignLeft},      {"Class", "Col3", 126, Qt::AlignLeft},
            {"Procedure", "Col4", 200, Qt::AlignLeft}, {"Line", "Col5", 61, Qt::AlignRight}};
}

// Row 0 is a header of kind 1 and rows 1 and 2 are its entries. Row 3 is a blank row, row 4 is a
// header of kind 3 and row 5 is the only entry under it.
void Fill(TReportListView& list) {
    list.AddItem({-1, true, 1, {"*Exception Thread: ID=4021"}});
    list.AddItem(
        {3, false, 0, {"00401008", "velkoran", "OrderScreen", "TOrderForm", "Save", "120[4]"}});
    list.AddItem({2, false, 0, {"00401100", "velkoran", "", "", "Run", ""}});
    list.AddItem({-1, false, 0, {"", "", "", "", "", ""}});
    list.AddItem({-1, true, 3, {"Calling Thread: ID=4000"}});
    list.AddItem({0, false, 0, {"7F001000", "libc.so.6", "", "", "start", ""}});
}

// Scans the area row by row, including its right and bottom edges, and stops at the first matching
// pixel. An empty area returns false.
bool HasColour(const QImage& image, const QRect& area, const std::function<bool(QColor)>& match) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (match(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

// Renders the filled list at 720x200 with row 2 selected, then samples single pixels. A plain cell
// is white with a rule on its bottom row. The selected row has the selected brush. The blank row
// has no rule. A header's bottom two rows are blue. The focus frame on the current row's top may
// take either of two colours.
TEST_F(ViewerTest, ListColoursInARenderedList) {
    EXPECT_EQ(ListColour(kListBrushes[kBrushSelected]), QColor(204, 218, 241));
    EXPECT_EQ(HeaderTextColour(1), QColor(0, 0, 128));
    EXPECT_EQ(HeaderTextColour(3), QColor(128, 0, 0));
    EXPECT_EQ(HeaderTextColour(7), QColor(96, 96, 96));

    TReportListView list(Columns());
    Fill(list);
    list.resize(720, 200);
    list.show();
    list.selectRow(2);
    const QImage image = list.viewport()->grab().toImage();
    const QRect header = list.visualRect(list.model()->index(0, 0));
    const QRect plain = list.visualRect(list.model()->index(1, 2));
    const QRect selected = list.visualRect(list.model()->index(2, 2));
    const QRect blank = list.visualRect(list.model()->index(3, 2));

    EXPECT_EQ(image.pixelColor(plain.left() + 3, plain.center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(plain.center().x(), plain.bottom()), QColor(206, 203, 194));  // rule
    EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.center().y() - 2),
              QColor(204, 218, 241));
    EXPECT_EQ(image.pixelColor(blank.center().x(), blank.bottom()), QColor(Qt::white));  // no rule
    EXPECT_EQ(image.pixelColor(header.center().x(), header.bottom()), QColor(123, 164, 224));
    EXPECT_EQ(image.pixelColor(header.center().x(), header.bottom() - 1), QColor(123, 164, 224));
    // The focus frame runs along the top of the current row.
    const QColor frame = image.pixelColor(selected.center().x(), selected.top());
    EXPECT_TRUE(frame == QColor(49, 106, 197) || frame == QColor(152, 181, 226))
        << frame.name().toStdString();
    // Header texts in their kind's colour: dark blue for kind 1, dark red for kind 3.
    const QRect text(header.left() + 15, header.top(), 200, header.height() - 2);
    EXPECT_TRUE(HasColour(
        image, text, [](QColor c) { return c.blue() > 90 && c.red() < 40 && c.green() < 40; }));
    const QRect calling = list.visualRect(list.model()->index(4, 0));
    EXPECT_TRUE(
        HasColour(image, QRect(calling.left() + 15, calling.top(), 200, calling.height() - 2),
                  [](QColor c) { return c.red() > 90 && c.blue() < 40 && c.green() < 40; }));
}

// The entries under each header are level 0 and row 3 is marked blank. A mouse click at x 100 is
// beside the mark and does nothing. A click at 5,5 folds group 0, hiding rows 1 to 3 up to the
// next header while row 5 stays shown. A keyboard activation ignores the position and unfolds the
// group again, with the texts intact.
TEST_F(ViewerTest, HeaderMarkFoldsItsGroup) {
    TReportListView list(Columns());
    Fill(list);
    EXPECT_EQ(list.Record(1).Level, 0);
    EXPECT_EQ(list.Record(5).Level, 0);
    EXPECT_TRUE(list.Record(3).Blank);
    list.HandleClick(0, QPoint(100, 5), true);  // beside the mark
    EXPECT_FALSE(list.isRowHidden(1));
    list.HandleClick(0, QPoint(5, 5), true);
    EXPECT_FALSE(list.IsExpanded(0));
    EXPECT_TRUE(list.isRowHidden(1));
    EXPECT_TRUE(list.isRowHidden(2));
    EXPECT_TRUE(list.isRowHidden(3));
    EXPECT_FALSE(list.isRowHidden(5));
    list.HandleClick(0, {}, false);  // the keyboard needs no mark
    for (int row : {1, 2, 3}) {
        EXPECT_FALSE(list.isRowHidden(row));
    }
    EXPECT_EQ(list.item(1, 4)->text(), "Save");
    EXPECT_EQ(list.item(2, 4)->text(), "Run");
}

// A row under two nested headers gets level 1, and the indent per level is at least 14 pixels.
TEST_F(ViewerTest, RowsUnderSeveralHeadersAreIndented) {
    TReportListView list(Columns());
    list.AddItem({-1, true, 1, {"Memory Leak"}});
    list.AddItem({-1, true, 0, {"Thread"}});
    list.AddItem({3, false, 0, {"00401008", "velkoran"}});
    EXPECT_EQ(list.Record(2).Level, 1);
    EXPECT_GE(list.IndentWidth(), 14);
}

// After the round trip through GeneralToRTF, the plain text is unchanged except that CRLF becomes
// LF, and braces and backslashes stay literal. The first line is bold teal. The "2.7" key is dark
// blue, the text four characters after it is black, and the "Exception" caption is bold dark grey.
TEST_F(ViewerTest, RichTextPagesKeepTheirTextAndColours) {
    const std::string general =
        "ZivovaDuv 6.0.6\r\n\r\nException:\r\n----------\r\n  2.7 ID   : {0A1B}\\x";
    QTextDocument document;
    LoadRichEditText(document, GeneralToRTF(general));
    EXPECT_EQ(document.toPlainText(),
              "ZivovaDuv 6.0.6\n\nException:\n----------\n  2.7 ID   : {0A1B}\\x");
    auto formatAt = [&](int position) {
        QTextCursor cursor(&document);
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    EXPECT_EQ(formatAt(0).foreground().color(), QColor(0, 100, 100));
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    const int key = document.toPlainText().indexOf("2.7");
    EXPECT_EQ(formatAt(key).foreground().color(), QColor(0, 0, 160));
    EXPECT_EQ(formatAt(key + 4).foreground().color(), QColor(0, 0, 0));
    const int caption = document.toPlainText().indexOf("Exception");
    EXPECT_EQ(formatAt(caption).foreground().color(), QColor(40, 40, 40));
    EXPECT_EQ(formatAt(caption).fontWeight(), QFont::Bold);

    // The three spaces between the CPU columns become one tab, backed by a single tab stop on the
    // block.
    LoadRichEditText(document, CPUToRTF("EAX: 00000000   EDI: 0012FF8C"));
    EXPECT_EQ(document.toPlainText(), "EAX: 00000000\tEDI: 0012FF8C");
    EXPECT_EQ(document.firstBlock().blockFormat().tabPositions().size(), 1);
}

// The pages arrive on a socket: a control word's number of any length is read as a large
// one, not overflowed, and the text after it is kept.
TEST_F(ViewerTest, RichTextWithHugeNumbersKeepsItsText) {
    QTextDocument document;
    // The colour value and the \cf index exceed 64 bits and the tab position is a huge negative
    // number. "one" and "two" must still come through as two paragraphs.
    LoadRichEditText(document,
                     "{\\rtf1{\\colortbl ;\\red99999999999\\green0\\blue0;}"
                     "\\pard\\tx-123456789012345 \\cf18446744073709551617 one\\par two}");
    EXPECT_EQ(document.toPlainText(), "one\ntwo");
}

// The sender thread makes each call, then sets step 1 and waits. The main thread pumps events in
// the meantime, so the dialog can be checked while the sender is parked. The status joins the
// "Message" prefix with "1/2" and the text. The position is 50 of 200 as a percentage, 25.
TEST_F(ViewerTest, ProgressDialogIsDrivenFromTheSendingThread) {
    TSendProgressDialogWindow window("Send.");
    TSendStatus status(window, "Message");
    std::atomic<int> step = 0;
    std::thread sender([&] {
        window.Show(1);
        status.SetMessage(1, 2);
        status.SetSendStatus("Connecting with server...");
        status.SetTransferProgress(50, 200);
        step = 1;
        while (step != 2) {
            std::this_thread::yield();
        }
        status.CloseSendDialog();
        step = 3;
    });
    // The dialog's thread keeps serving while the sender waits on each call.
    while (step != 1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The dialog exists only once the sender's Show has been served, which is why it is checked
    // after step 1.
    ASSERT_NE(window.Dialog(), nullptr);
    EXPECT_EQ(window.Dialog()->windowTitle(), "Send.");
    EXPECT_EQ(window.Dialog()->StatusText(), "Message 1/2: Connecting with server...");
    EXPECT_EQ(window.Dialog()->Position(), 25);
    step = 2;
    while (step != 3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    sender.join();
    EXPECT_FALSE(window.IsOpen());
    // A status update once the dialog has closed must simply return.
    status.SetSendStatus("ignored while closed");
}

}  // namespace
}  // namespace zivovaduv
