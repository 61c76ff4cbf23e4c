// The program sends its error reports over a network that misbehaves the way a pharmacy's does:
// a mail server that never answers, one that greets and then stalls, one that hangs up in the
// middle of the mail, an address whose connection never comes up, an upload server that takes
// the report and hangs, one whose answer never ends (read up to a bound). The program runs on a
// private X display with the demo databases; every peer is on loopback. Each send ends within its
// deadline, the program's window goes on answering meanwhile (its own frozen-window watchdog, set
// to two seconds, never fires), the clerk is shown why in an "Error." box that fits on the screen,
// and the library's log records it.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "exception/report/net/net_deadlines.h"
#include "platform/text_file.h"
#include "tests/integration/zd_net/scripted_peers.h"
#include "tests/support/demo_program_folder.h"
#include "tests/support/maria_login.h"
#include "tests/support/private_display.h"
#include "tests/support/wait_until.h"

namespace velkoran::testing {
namespace {

using zivovaduv::test::FullBacklogListener;
using zivovaduv::test::ScriptedConnection;
using zivovaduv::test::ScriptedTCPServer;

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a peer waits for the program to reach it: start, login and the report come first.
constexpr int kPeerWaitMs = 180000;

// The deadlines the program keeps for each step of a send, as the library ships them.
const zivovaduv::TZivovaDuvNetDeadlines kPromised;
// What a loaded machine may add to a deadline before the send is told. A program without the
// deadline waits for its peer until the peer gives up, a few minutes, and one that waits twice
// over, or for the whole conversation, is past it as well.
constexpr milliseconds kSlack(15000);

std::unique_ptr<PrivateDisplay> display;

QString ReadAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromLatin1(in.readAll()) : QString();
}

// The moments a peer saw the program connect and hang up, stamped as they happen.
class TPeerMoments {
  public:
    void Connected() { connected_ = TClock::now(); }
    void HungUp() { hungUp_ = TClock::now(); }
    TClock::time_point HangUp() const { return hungUp_; }
    // From the connection to the program's hang-up; longer than any wait when it never hung up.
    milliseconds Held() const {
        const TClock::time_point connected = connected_;
        const TClock::time_point hungUp = hungUp_;
        if (connected == TClock::time_point() || hungUp == TClock::time_point()) {
            return milliseconds::max();
        }
        return std::chrono::duration_cast<milliseconds>(hungUp - connected);
    }

  private:
    std::atomic<TClock::time_point> connected_{};
    std::atomic<TClock::time_point> hungUp_{};
};

// Waits for the program to hang up, and stamps when it did.
void WaitForTheHangUp(ScriptedConnection& peer, TPeerMoments& moments) {
    if (peer.WaitClosed(kPeerWaitMs)) {
        moments.HungUp();
    }
}

// What became of one send the clerk asked for.
struct TFailedSend {
    bool Ended = false;
    TClock::time_point Reported;  // when the test saw the report in the log, before the send
    TClock::time_point Told;      // when the test saw the failure in the library's log
    QString Logged;               // the library's log line of the failure
    int BoxHeight = 0;            // of the "Error." box, 0 when none was seen
};

milliseconds Between(TClock::time_point from, TClock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from);
}

class SendFaultsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        ASSERT_FALSE(display->Name().isEmpty()) << "no X display for the program";
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(MakeDemoProgramFolder(folder_.path(), VELKORAN_PROGRAM, VELKORAN_DBTOOL));
        // A limit file that holds no number fails the next new order with a report.
        ASSERT_TRUE(writeLines(folder_.filePath("qdemaxped.txt"), {"muitos"}));
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    QString LibraryFolder() const { return folder_.filePath("share/ZivovaDuv"); }

    // The support's settings over the build's: where reports go, and a watchdog that reports a
    // main window silent for two seconds.
    void SetLibrarySettings(const QStringList& lines) {
        ASSERT_TRUE(QDir().mkpath(LibraryFolder()));
        ASSERT_TRUE(writeLines(LibraryFolder() + "/ZivovaDuv.ini",
                               QStringList{"[velkoran]", "FreezeTimeout=2"} + lines));
    }

    // Starts the program, logs MARIA in and opens a new order, which fails; the clerk chooses
    // to send the report and, four seconds after it appears, closes each message box.
    void StartAndRaise() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display->Name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_DATA_HOME", folder_.filePath("share"));
        environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
        // The program is killed at the end: its temporary folder goes with the test's.
        environment.insert("TMPDIR", folder_.path());
        environment.insert("ZIVOVADUV_VIEWER", VELKORAN_VIEWER);
        environment.insert("ZIVOVADUV_VIEWER_SCRIPT", "click:ctl1000;wait:4000;click:ctl2");
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(folder_.path());
        program_.start(folder_.filePath("velkoran"), {});
        ASSERT_TRUE(program_.waitForStarted());
        ASSERT_TRUE(LogInAsMaria(*display, folder_.path()));
        display->Xdotool({"key", "alt+a"});
    }

    QString ReportLog() const {
        QString text;
        QDirIterator files(LibraryFolder(), {"*.zdl"}, QDir::Files);
        while (files.hasNext()) {
            text += ReadAll(files.next());
        }
        return text;
    }
    QString LibraryLog() const { return ReadAll(LibraryFolder() + "/velkoran.log"); }

    // Waits for the report to be logged and then for the send to fail with Code, watching for
    // the "Error." box meanwhile.
    TFailedSend WaitForFailedSend(const QString& code) {
        TFailedSend send;
        if (!WaitUntil([&] { return ReportLog().contains("2.5 Type"); }, 90)) {
            return send;
        }
        send.Reported = TClock::now();
        const QRegularExpression failure("[^\n]*\\[WARNING\\] - Code: " + code + "[^\n]*");
        send.Ended = WaitUntil(
            [&] {
                if (send.BoxHeight == 0) {
                    const QString box =
                        display->Xdotool({"search", "--onlyvisible", "--name", "^Error\\.$"});
                    if (!box.isEmpty()) {
                        const QString geometry =
                            display->Xdotool({"getwindowgeometry", box.section('\n', 0, 0)});
                        const auto size =
                            QRegularExpression("Geometry: (\\d+)x(\\d+)").match(geometry);
                        send.BoxHeight = size.hasMatch() ? size.captured(2).toInt() : -1;
                    }
                }
                if (send.Logged.isEmpty()) {
                    const auto found = failure.match(LibraryLog());
                    if (found.hasMatch()) {
                        send.Logged = found.captured(0);
                        send.Told = TClock::now();
                    }
                }
                return !send.Logged.isEmpty() && send.BoxHeight != 0;
            },
            kPeerWaitMs / 1000);
        return send;
    }

    // The clerk saw the box, the library's log says Shown, and the program's window never
    // stopped answering.
    void ExpectTold(const TFailedSend& send, const QString& shown) {
        ASSERT_TRUE(send.Ended) << "no failure in the library's log:\n"
                                << LibraryLog().toStdString();
        EXPECT_TRUE(send.Logged.contains("Message: \"" + shown)) << send.Logged.toStdString();
        EXPECT_GT(send.BoxHeight, 0);
        EXPECT_LT(send.BoxHeight, 1024);
        // The watchdog would have reported a main window silent for two seconds by now.
        QThread::msleep(5000);
        EXPECT_FALSE(ReportLog().contains("EFrozenApplication"));
        EXPECT_EQ(program_.state(), QProcess::Running);
    }

    QTemporaryDir folder_;
    QProcess program_;
};

QStringList MailTo(std::uint16_t port) {
    return {"EmailSendMode=2", "SMTPHost=127.0.0.1", QStringLiteral("SMTPPort=%1").arg(port)};
}

QStringList UploadTo(std::uint16_t port) {
    return {"EmailSendMode=0", "WebSendMode=1",
            QStringLiteral("WebURL=http://127.0.0.1:%1/suporte/upload.php").arg(port),
            "ThreadOptions=120"};
}

TEST_F(SendFaultsTest, AMailServerThatNeverAnswers) {
    TPeerMoments moments;
    ScriptedTCPServer server(
        [&](ScriptedConnection& peer) {
            moments.Connected();
            WaitForTheHangUp(peer, moments);
        },
        kPeerWaitMs);
    SetLibrarySettings(MailTo(server.Port()));
    StartAndRaise();
    ExpectTold(WaitForFailedSend("eeEmailSMTPError"), "[SMTP] Socket timeout.");
    EXPECT_LT(moments.Held(), milliseconds(kPromised.ReplyMs) + kSlack);
}

TEST_F(SendFaultsTest, AMailServerThatGreetsAndThenStalls) {
    TPeerMoments moments;
    ScriptedTCPServer server(
        [&](ScriptedConnection& peer) {
            moments.Connected();
            peer.Send("220 mail.farmacia.test ready\r\n");
            WaitForTheHangUp(peer, moments);
        },
        kPeerWaitMs);
    SetLibrarySettings(MailTo(server.Port()));
    StartAndRaise();
    ExpectTold(WaitForFailedSend("eeEmailSMTPError"), "[SMTP] Socket timeout.");
    EXPECT_LT(moments.Held(), milliseconds(kPromised.ReplyMs) + kSlack);
}

// A hang-up is told as soon as the program meets it, not at the end of a deadline.
TEST_F(SendFaultsTest, AMailServerThatHangsUpInTheMiddleOfTheMail) {
    TPeerMoments moments;
    ScriptedTCPServer server(
        [&](ScriptedConnection& peer) {
            peer.Send("220 mail.farmacia.test ready\r\n");
            for (std::string line = peer.ReadLine(); !line.empty(); line = peer.ReadLine()) {
                if (line == "DATA\r\n") {
                    peer.Send("354 go ahead\r\n");
                    peer.ReadLine();
                    moments.HungUp();
                    return;
                }
                peer.Send("250 ok\r\n");
            }
        },
        kPeerWaitMs);
    SetLibrarySettings(MailTo(server.Port()));
    StartAndRaise();
    const TFailedSend send = WaitForFailedSend("eeEmailSMTPError");
    ExpectTold(send, "[SMTP] Error into \"");
    ASSERT_NE(moments.HangUp(), TClock::time_point());
    EXPECT_LT(Between(moments.HangUp(), send.Told),
              std::min(milliseconds(kPromised.ReplyMs), milliseconds(kPromised.StallMs)));
}

// No peer sees the attempt: the send is timed from the report in the log, which comes before it.
TEST_F(SendFaultsTest, AMailServerWhoseConnectionNeverComesUp) {
    FullBacklogListener listener;
    SetLibrarySettings(MailTo(listener.Port()));
    StartAndRaise();
    const TFailedSend send = WaitForFailedSend("eeEmailSMTPError");
    ExpectTold(send, "[SMTP] Connection error: \"Connection timed out\"");
    EXPECT_LT(Between(send.Reported, send.Told), milliseconds(kPromised.ConnectMs) + kSlack);
}

// The upload server takes the report and says nothing: the upload ends at the stall deadline,
// and the zip is kept beside the log, as the options ask.
TEST_F(SendFaultsTest, AnUploadServerThatTakesTheReportAndHangs) {
    TPeerMoments moments;
    ScriptedTCPServer server(
        [&](ScriptedConnection& peer) {
            moments.Connected();
            WaitForTheHangUp(peer, moments);
        },
        kPeerWaitMs);
    SetLibrarySettings(UploadTo(server.Port()));
    StartAndRaise();
    ExpectTold(WaitForFailedSend("eeWebHTTPError"),
               "HTTP error code: 12002 (The request has timed out.)");
    EXPECT_LT(moments.Held(), milliseconds(kPromised.StallMs) + kSlack);
    const QStringList kept = QDir(LibraryFolder()).entryList({"*_BugReport*.zip"}, QDir::Files);
    EXPECT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
}

// The upload server takes the report and then answers on and on: the program stops reading
// the answer at a bound, long before it has the program's memory, and goes on.
TEST_F(SendFaultsTest, AnUploadServerWhoseAnswerNeverEnds) {
    // Enough to show an answer read without bound, little enough to do no harm if it is.
    constexpr std::size_t kFlood = std::size_t{256} << 20;
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> ended{false};
    ScriptedTCPServer server(
        [&](ScriptedConnection& peer) {
            for (std::string line = peer.ReadLine(); !line.empty() && line != "\r\n";
                 line = peer.ReadLine()) {
            }
            const std::string chunk(65536, 'x');
            if (peer.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n")) {
                while (sent.load() < kFlood && peer.Send(chunk)) {
                    sent += chunk.size();
                }
            }
            ended = true;
        },
        kPeerWaitMs);
    SetLibrarySettings(UploadTo(server.Port()));
    StartAndRaise();
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }, 120)) << LibraryLog().toStdString();
    EXPECT_LT(sent.load(), std::size_t{64} << 20);
    EXPECT_TRUE(ReportLog().contains("2.5 Type"));
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
}  // namespace velkoran::testing
