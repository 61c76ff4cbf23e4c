#include <sys/socket.h>
#include <unistd.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

#include "exception/report/viewer/viewer_session.h"
#include "tests/unit/zd_viewer/viewer_fixture.h"

namespace zivovaduv {
namespace {

TEST_F(ViewerTest, ClipboardTakesTheTextTheProgramSends) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    TViewerSession session(ends[1]);
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto sendAndWait = [&](const std::string& text, const QString& expected) {
        EXPECT_TRUE(SendClipboardText(ends[0], text));
        QElapsedTimer waited;
        waited.start();
        while (clipboard->text() != expected && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(clipboard->text(), expected);
    };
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

}  // namespace
}  // namespace zivovaduv
