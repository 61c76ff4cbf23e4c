// The program itself, as a clerk's machine holds it (embedded demo databases, the library's
// settings in its INI file), ended from outside: a signal another process sends it is
// reported once, as that signal; every ordinary end (the window closed, SIGTERM, the display
// gone, the clerk leaving after an error the program handled) leaves no report of its own; an
// end asked for while a report waits on its dialog leaves that report in the log.
// (Built with the sanitizers by scripts/sanitize, these runs also show that the program
// starts, works and ends without a sanitizer's report.)
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <memory>
#include <optional>

#include "tests/support/demo_program_folder.h"
#include "tests/support/maria_login.h"
#include "tests/support/private_display.h"
#include "tests/support/refusing_payments.h"
#include "tests/support/wait_until.h"

namespace velkoran::testing {
namespace {

class ProgramEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(MakeDemoProgramFolder(folder_.path(), VELKORAN_PROGRAM, VELKORAN_DBTOOL));
        // No dialog and no mail; the watchdog stays on, as the build stores it.
        ASSERT_TRUE(QDir().mkpath(LibraryFolder()));
        ASSERT_TRUE(writeLines(LibraryFolder() + "/ZivovaDuv.ini",
                               {"[velkoran]", "DialogType=0", "EmailSendMode=0"}));
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    QString LibraryFolder() const { return folder_.filePath("share/ZivovaDuv"); }
    QString Log() const {
        QFile log(LibraryFolder() + "/velkoran.zdl");
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }
    // A failure of the library itself in its own log (which also lists the settings it read).
    bool InternalErrorLogged() const {
        QFile log(LibraryFolder() + "/velkoran.log");
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("Exception : ");
    }

    // Starts the program on Display (offscreen when empty) and waits for its login panel.
    void StartAndWaitForLogin(const QString& display) {
        ASSERT_NO_FATAL_FAILURE(Start(display));
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(folder_.filePath("DiagIni.txt")); }, 60));
        // The watchdog finds the window and probes it before the end comes.
        QThread::msleep(1000);
    }

    void Start(const QString& display) {
        QFile::remove(folder_.filePath("DiagIni.txt"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            environment.insert("QT_QPA_PLATFORM", "xcb");
            environment.insert("DISPLAY", display);
        }
        environment.insert("XDG_DATA_HOME", folder_.filePath("share"));
        environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
        if (viewerScript_) {
            environment.insert("ZIVOVADUV_VIEWER", VELKORAN_VIEWER);
            environment.insert("ZIVOVADUV_VIEWER_SCRIPT", *viewerScript_);
        } else {
            environment.remove("ZIVOVADUV_VIEWER");
        }
        // A signal sent on purpose is the program's to report and pass on; a sanitizer's own
        // handler would report it once more.
        const QString sanitizer = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS",
                           (sanitizer.isEmpty() ? QString() : sanitizer + ":") +
                               "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0");
        program_.setProcessEnvironment(environment);
        // What the program says on its way out (a sanitizer's report among it) is the test's.
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.setWorkingDirectory(folder_.path());
        program_.start(folder_.filePath("velkoran"), {});
        ASSERT_TRUE(program_.waitForStarted());
    }

    // The database refuses the payment forms the order screen reads; MARIA logs in on Display
    // and opens a new order.
    void OpenAnOrderThatFails(PrivateDisplay& display) {
        ASSERT_TRUE(
            RefusePaymentForms(folder_.filePath("data/dados.fdb"), "Forma de pagamento recusada"));
        ASSERT_NO_FATAL_FAILURE(OpenANewOrder(display));
    }

    // MARIA logs in on Display and opens a new order.
    void OpenANewOrder(PrivateDisplay& display) {
        ASSERT_FALSE(display.Name().isEmpty());
        ASSERT_NO_FATAL_FAILURE(Start(display.Name()));
        ASSERT_TRUE(LogInAsMaria(display, folder_.path()));
        display.Xdotool({"key", "alt+a"});
    }

    // Opening a new order reads the station's "PedidoAnt.txt" from the share, which hangs: the
    // main window freezes, and the freeze's dialog waits for MARIA.
    void FreezeWithItsDialogOpen(PrivateDisplay& display) {
        ASSERT_TRUE(
            writeLines(LibraryFolder() + "/ZivovaDuv.ini",
                       {"[velkoran]", "DialogType=2", "EmailSendMode=0", "FreezeTimeout=2"}));
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Interfac01"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder_.filePath("Interfac01/PedidoAnt.txt")), 0600),
                  0);
        const QString shownNote = folder_.filePath("dialog.txt");
        viewerScript_ = "note:" + shownNote;
        ASSERT_NO_FATAL_FAILURE(OpenANewOrder(display));
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(shownNote); }, 60));
    }

    // When set, the report's dialogs show in the tests' viewer, which answers by this script.
    std::optional<QString> viewerScript_;
    QTemporaryDir folder_;
    QProcess program_;
};

TEST_F(ProgramEndTest, ASignalSentToTheProgramIsReportedOnceAsThatSignal) {
    StartAndWaitForLogin({});
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGSEGV), 0);
    ASSERT_TRUE(program_.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::CrashExit);
    const QString log = Log();
    EXPECT_EQ(log.count(QRegularExpression(R"(2\.5 Type +: )")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(R"(2\.5 Type +: EExternalException\r\n)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Signal SIGSEGV sent by process %1").arg(getpid())))
        << log.toStdString();
    EXPECT_FALSE(log.contains("Read of address"));
    // The program's threads are listed; the library's own (its watchdog among them) are not.
    EXPECT_TRUE(log.contains("Running Thread: ID=")) << log.toStdString();
    EXPECT_FALSE(log.contains("freeze_thread.cpp")) << log.toStdString();
}

TEST_F(ProgramEndTest, EveryOrdinaryEndLeavesNoReport) {
    {
        SCOPED_TRACE("SIGTERM");
        StartAndWaitForLogin({});
        ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
        ASSERT_TRUE(program_.waitForFinished(30000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
    }
    auto display = std::make_unique<PrivateDisplay>();
    ASSERT_FALSE(display->Name().isEmpty());
    {
        SCOPED_TRACE("the window closed");
        StartAndWaitForLogin(display->Name());
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !display->Xdotool({"search", "--onlyvisible", "--name", "Dispensa"})
                            .isEmpty();
            },
            30));
        display->Xdotool({"key", "Escape"});
        ASSERT_TRUE(program_.waitForFinished(30000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
    }
    {
        // Qt ends the program from its display plugin, through exit.
        SCOPED_TRACE("the display gone");
        StartAndWaitForLogin(display->Name());
        display.reset();
        ASSERT_TRUE(program_.waitForFinished(30000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 1);
    }
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
    EXPECT_FALSE(InternalErrorLogged());
}

// MARIA logs in and opens a new order; the database refuses the payment forms the order
// screen reads. The error is reported, the program goes on, and MARIA leaves it the ordinary
// way.
TEST_F(ProgramEndTest, AfterAHandledErrorOnTheOrderScreenTheProgramEndsTheOrdinaryWay) {
    PrivateDisplay display;
    ASSERT_NO_FATAL_FAILURE(OpenAnOrderThatFails(display));
    ASSERT_TRUE(WaitUntil([&] { return Log().contains("EDatabaseError"); }, 60))
        << Log().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
    display.Xdotool({"key", "alt+r"});
    ASSERT_TRUE(program_.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_EQ(Log().count(QRegularExpression(R"(2\.5 Type +: )")), 1) << Log().toStdString();
    EXPECT_FALSE(InternalErrorLogged());
}

// MARIA's new order fails on the database, and the report's dialog waits for her when the
// program is asked to end: it ends the ordinary way, and the report is in the log.
TEST_F(ProgramEndTest, AnEndAskedForWhileAReportWaitsLeavesTheReportInTheLog) {
    ASSERT_TRUE(writeLines(LibraryFolder() + "/ZivovaDuv.ini",
                           {"[velkoran]", "DialogType=2", "EmailSendMode=0"}));
    const QString shownNote = folder_.filePath("dialog.txt");
    viewerScript_ = "note:" + shownNote;
    PrivateDisplay display;
    ASSERT_NO_FATAL_FAILURE(OpenAnOrderThatFails(display));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(shownNote); }, 60));
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    ASSERT_TRUE(program_.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_EQ(Log().count(QRegularExpression(R"(2\.5 Type +: EDatabaseError\r\n)")), 1)
        << Log().toStdString();
}

// The main database file is damaged (a disk error, a copy cut short): the program cannot start,
// and support finds why in the log.
TEST_F(ProgramEndTest, ADamagedDatabaseAtStartIsReported) {
    QFile database(folder_.filePath("data/dados.fdb"));
    ASSERT_TRUE(database.open(QIODevice::ReadWrite));
    ASSERT_TRUE(database.write(QByteArray(64 * 1024, '\x5a')) == 64 * 1024);
    database.close();
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_TRUE(WaitUntil(
        [&] { return Log().contains(QRegularExpression(R"(2\.5 Type +: EDatabaseError\r\n)")); },
        60))
        << Log().toStdString();
}

// The frozen program's power goes while the freeze's dialog waits: the report is in the log.
// The freeze's dialog opens while the main window hangs on its station's "PedidoAnt.txt".
TEST_F(ProgramEndTest, AFreezeReportOutlivesAKillWhileItsDialogWaits) {
    PrivateDisplay display;
    ASSERT_NO_FATAL_FAILURE(FreezeWithItsDialogOpen(display));
    program_.kill();
    program_.waitForFinished();
    EXPECT_EQ(Log().count(QRegularExpression(R"(2\.5 Type +: EFrozenApplication\r\n)")), 1)
        << Log().toStdString();
}

// The same frozen program is asked to end, as the system does before it switches off: it
// ends within a bounded time, its report in the log.
TEST_F(ProgramEndTest, AFrozenProgramAskedToEndEndsInBoundedTime) {
    PrivateDisplay display;
    ASSERT_NO_FATAL_FAILURE(FreezeWithItsDialogOpen(display));
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    EXPECT_TRUE(program_.waitForFinished(10000)) << "still running 10 s after SIGTERM";
    EXPECT_EQ(Log().count(QRegularExpression(R"(2\.5 Type +: EFrozenApplication\r\n)")), 1)
        << Log().toStdString();
}

}  // namespace
}  // namespace velkoran::testing
