/*
 * Drives the viewer from the outside in two ways. Clipboard text is pushed through a socket pair
 * into a TViewerSession. A long message is shown by RunViewerRequest, and a timer reaches into the
 * modal box it opens to read the box and close it.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "exception/report/viewer/viewer_session.h"
#include "tests/unit/zd_viewer/viewer_fixture.h"

namespace zivovaduv {
namespace {

TEST_F(ViewerTest, ClipboardTakesTheTextTheProgramSends) {
    int ends[2];
    // SOCK_SEQPACKET keeps each packet whole; the session reads from ends[1] while the test writes
    // on ends[0].
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    TViewerSession session(ends[1]);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard changes only after the event loop serves the session's socket, so the lambda
    // keeps processing events for up to five seconds until the text matches.
    auto sendAndWait = [&](const std::string& text, const QString& expected) {
        EXPECT_TRUE(SendClipboardText(ends[0], text, kViewerSilenceLimitMs));
        QElapsedTimer waited;
        waited.start();
        while (clipboard->text() != expected && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(clipboard->text(), expected);
    };
    // The literal is split so that the hex escape stops at E1 rather than taking the following c
    // as another hex digit; the lone byte is expected back as á, so it is read as Latin-1 rather
    // than UTF-8.
    std::string report =
        "ZivovaDuv 6.0.6\r\n\r\n  1.2 Name : Farm\xE1"
        "cia";
    report += std::string(10000, 'x');
    sendAndWait(report, QString::fromUtf8("ZivovaDuv 6.0.6\r\n\r\n  1.2 Name : Farmácia") +
                            QString(10000, 'x'));
    sendAndWait("", "");  // an empty report empties the clipboard
    ::close(ends[0]);
    ::close(ends[1]);
}

// A message of thousands of lines (a mail conversation) fits on the screen: its first lines
// are shown, the whole text is behind the details button, and nothing in it is read as markup.
TEST_F(ViewerTest, AMessageBoxFitsOnTheScreenWhateverItsText) {
    std::string text = "[SMTP] 554 <suporte@farmacia.test> <b>refused</b>\r\n";
    for (int line = 0; line < 3000; ++line) {
        text += "TWFyaWEgU2lsdmEgLSBGYXJtw6FjaWEgZG8gUG92bw" + std::to_string(line) + "\r\n";
    }
    // Kind 1 keeps the exception dialog with working type 1, which also shows as a QMessageBox;
    // kind 2 turns the request into a message box of its own.
    for (const std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{2}}) {
        TViewerShowRequest request = Request(1);
        if (kind == 2) {
            request.Head.DialogKind = static_cast<std::uint8_t>(TViewerDialogKind::MessageBox);
            request.Head.BoxKind = 2;
            request.Texts[kFieldCaption] = "Error.";
        }
        request.Texts[kFieldMessage] = text;
        int height = 0;
        QString shown;
        QString details;
        // Fires once the dialog loop inside RunViewerRequest is running, copies what the box
        // shows, and accepts the box so that RunViewerRequest can return.
        QTimer::singleShot(200, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            height = box->frameGeometry().height();
            shown = box->text();
            details = box->detailedText();
            box->accept();
        });
        RunViewerRequest(request, {});
        EXPECT_GT(height, 0);
        EXPECT_LE(height, QGuiApplication::primaryScreen()->availableGeometry().height());
        EXPECT_TRUE(shown.startsWith("[SMTP] 554 <suporte@farmacia.test> <b>refused</b>"));
        // Only a shortened start of the message appears in the box, while the details keep every
        // line through the last one, number 2999.
        EXPECT_LT(shown.size(), 2000);
        EXPECT_TRUE(details.startsWith("[SMTP] 554"));
        EXPECT_TRUE(details.contains("TWFyaWEgU2lsdmEgLSBGYXJtw6FjaWEgZG8gUG92bw2999"));
    }
}

}  // namespace
}  // namespace zivovaduv
