/*
 * Renders the print preview panel on a private X server and checks, from a screen grab of its
 * window, that the memo's font is fixed-pitch. The helper scans the grabbed image row by row for
 * bands of dark pixels and returns each band's horizontal span. The test compares the span of
 * thirty narrow letters with that of thirty wide letters, in units of the font's 'M' advance.
 */
#include "tests/support/widget_application.h"
#include "tests/support/xvfb_server/xvfb_server.h"
#include "ui/print/print_line_table.h"
#include "ui/print/print_preview_panel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThread>

namespace velkoran {
namespace {

// The horizontal extent of the ink of each text line inside a region of the image, top down.
std::vector<std::pair<int, int>> inkOfLines(const QImage& image, const QRect& region) {
    // Consecutive rows that hold ink are merged into one line. A row with no dark pixel ends the
    // current line, so a blank gap of a single row already starts a new entry.
    std::vector<std::pair<int, int>> lines;
    bool inLine = false;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = region.left(); x <= region.right(); ++x) {
            // A pixel counts as ink when its grey level is below the middle of 0..255, so light
            // anti-aliased edges are left out of the span.
            if (qGray(image.pixel(x, y)) < 128) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            lines.emplace_back(left, right);
            inLine = true;
        } else {
            // Widens the current line to the union of every row's span, so letters with tall
            // strokes or descenders on some rows still count in full.
            lines.back() = {std::min(lines.back().first, left),
                            std::max(lines.back().second, right)};
        }
    }
    return lines;
}

// On a real X server, with the fonts of the system: the memo's "Courier New" resolves to a
// fixed-pitch face, and a line of narrow letters takes as much room as one of wide letters.
TEST(PreviewRender, TheMemoIsDrawnInAFixedPitchFont) {
    testing::XvfbServer display("1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // The display and platform plugin are set in the environment before the application is
    // obtained on the next line, so that it connects to this server.
    qputenv("DISPLAY", display.Name().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    velkoran::testing::WidgetApplication();

    QWidget window;
    window.setGeometry(0, 0, 800, 560);
    PrintPreviewPanel panel(&window);
    PrintLineTable table;
    table.Append(QString(30, 'i'));
    table.Append(QString(30, 'W'));
    table.Append(QStringLiteral("  Usuário: José da Silva                   DATA: 10/06/26"));
    panel.ShowLines(table);
    panel.show();
    window.show();
    QElapsedTimer timer;
    timer.start();
    // Events are pumped for a fixed two seconds rather than until some condition, giving the
    // window time to be mapped and painted before the grab.
    while (timer.elapsed() < 2000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    const QImage image = window.screen()->grabWindow(window.winId()).toImage();
    const QString png = QStringLiteral(VELKORAN_BINARY_DIR "/print_preview.png");
    ASSERT_TRUE(image.save(png)) << png.toStdString();

    // QFontInfo reports the face actually resolved for the memo's font, not the family that was
    // requested.
    const QFontInfo font(panel.RelPed->font());
    EXPECT_TRUE(font.fixedPitch()) << font.family().toStdString();
    const QRect viewport(panel.RelPed->viewport()->mapTo(&window, QPoint(0, 0)),
                         panel.RelPed->viewport()->size());
    const auto lines = inkOfLines(image, viewport);
    ASSERT_GE(lines.size(), 3u) << "no text drawn in " << png.toStdString();
    // The first two ink lines are the 'i' row and the 'W' row; the third line only has to exist
    // for the size check above.
    const int narrow = lines[0].second - lines[0].first;
    const int wide = lines[1].second - lines[1].first;
    const int cell = QFontMetrics(panel.RelPed->font()).horizontalAdvance(QLatin1Char('M'));
    // A fixed-pitch line of 30 characters spans about 30 cells less the side bearings. For
    // example, with a 10 px cell the 'i' line must exceed 250 px, and the 'W' line may differ from
    // it by at most 10 px.
    EXPECT_GT(narrow, 25 * cell);
    EXPECT_LE(std::abs(wide - narrow), cell) << "i: " << narrow << " W: " << wide;
}

}  // namespace
}  // namespace velkoran
