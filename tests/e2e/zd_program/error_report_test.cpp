// The exception library in the running program, tried as a clerk meets it: the program on a
// private X display, typed at with xdotool, its databases on a Firebird server of the test's
// own, its reports mailed to a local SMTP server.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <memory>

#include "platform/text_file.h"
#include "tests/support/firebird_test_server.h"
#include "tests/support/mail_server.h"
#include "tests/support/private_display.h"
#include "tests/support/program_on_display.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/spawned_peer.h"
#include "tests/support/wait_until.h"

namespace velkoran::testing {
namespace {

std::unique_ptr<PrivateDisplay> display;

QString ReadAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromLatin1(in.readAll()) : QString();
}

class ErrorReportTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        ASSERT_FALSE(display->Name().isEmpty()) << "no X display for the program";
        ASSERT_NE(mail_.Port(), 0);
        ASSERT_NO_THROW(server_.Start());
        ASSERT_EQ(QProcess::execute(VELKORAN_DBTOOL,
                                    {"--server", server_.ServerSetting(), "--replace", "--demo"}),
                  0);
        ASSERT_TRUE(QFile::copy(VELKORAN_PROGRAM, folder_.filePath("velkoran")));
        const QString server = server_.ServerSetting();
        ASSERT_TRUE(writeLines(folder_.filePath("VELKORAN.INI"),
                               {"IP DO SERVIDOR CENTRAL.........................: " + server,
                                "IP DO BACKUP DO BD LOCAL (BKPPED)..............: " + server,
                                "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........: 3",
                                "QDE DIAS PARA ENTREGA APOS SEG A QUI...........: 1",
                                "LAGURA DA REQUISICAO (QDE TRACOS)..............: 40",
                                "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....: 30",
                                "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15"}));
        // The support's settings over the ones the build stored: this test's mail server.
        ASSERT_TRUE(QDir().mkpath(LibraryFolder()));
        ASSERT_TRUE(writeLines(
            LibraryFolder() + "/ZivovaDuv.ini",
            {"[velkoran]", QStringLiteral("SMTPPort=%1").arg(mail_.Port()), "FreezeTimeout=2"}));
    }
    QString LibraryFolder() const { return program_.LibraryFolder(); }
    QString LogText() const { return program_.LogText(); }

    void Start(const QString& viewerScript) {
        ASSERT_TRUE(QFile::exists(folder_.filePath("velkoran")));
        ASSERT_TRUE(program_.Start(folder_.filePath("velkoran"), VIEWER, viewerScript));
    }

    static QString Xdotool(const QStringList& arguments) { return display->Xdotool(arguments); }

    // Her orders are loaded before it returns: a server stopped before that would fail the
    // login instead of the step under test.
    void LogInAsMaria() { ASSERT_TRUE(program_.LogInAsMaria()); }

    // Runs Sql with isql-fb on the interface database, and gives its output.
    QString Isql(const QString& sql, bool throughServer) const {
        QProcess isql;
        isql.start("isql-fb", {"-user", "sysdba", "-password", "quillfern", "-q",
                               throughServer ? server_.ServerSetting() + ":interfac"
                                             : server_.DatabaseFile("interfac")});
        isql.write(("set list on;\n" + sql + "\n").toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(30000);
        return QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
    }

    MailServer mail_;
    FirebirdTestServer server_;
    QTemporaryDir folder_;
    ProgramOnDisplay program_{*display, folder_.path()};
};

// The interface database goes away while MARIA has an order open; opening the next one needs
// it. The clerk sees the error-report dialog and chooses to send; support gets the log entry
// with the call stack in the program's own sources and a screenshot, and the order waits
// untouched in the work area.
TEST_F(ErrorReportTest, ADatabaseLostMidOrderIsReportedMailedAndLeavesTheOrderIntact) {
    Isql(
        "insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, TIPOPEDIDO, VETF, OBS1) values "
        "('01', 7, 'MARIA', 'Pedido', '', 'PACIENTE EM ESPERA'); commit;",
        true);
    Start("click:ctl1000;click:ctl2");
    LogInAsMaria();
    server_.Stop();
    Xdotool({"key", "alt+a"});
    ASSERT_TRUE(WaitUntil([&] { return LogText().contains("Type          : EDatabaseError"); }, 90))
        << LogText().toStdString();
    const QString log = LogText();
    const qsizetype report = log.lastIndexOf("Type          : EDatabaseError");
    EXPECT_TRUE(
        log.indexOf(QRegularExpression(R"(\|open_order\.cpp *\|[^|]*\|OpenNewOrder[^|]*\|\d+\[)"),
                    report) > report)
        << log.toStdString();
    // One mail per report in the log, the last one this report's.
    const int reports = int(log.count(QRegularExpression(R"(2\.5 Type +:)")));
    ASSERT_TRUE(WaitUntil([&] { return !mail_.Message(reports).isEmpty(); }, 60));
    const QString mail = mail_.Message(reports);
    EXPECT_TRUE(mail.contains("To: <suporte@velkoran.local>")) << mail.left(600).toStdString();
    EXPECT_TRUE(MailedZipNames(mail).contains("Screenshot.png"))
        << MailedZipNames(mail).toStdString();

    program_.Process().kill();
    program_.Process().waitForFinished();
    EXPECT_TRUE(Isql("select VENDEDOR, TIPOPEDIDO, OBS1 from PEDIDOS where ESTACAO = '01' and "
                     "NPEDIDO = 7;",
                     false)
                    .contains(QRegularExpression("VENDEDOR +MARIA\\s+TIPOPEDIDO +Pedido\\s+OBS1 +"
                                                 "PACIENTE EM ESPERA")));
}

int Reports(const QString& log, const char* type) {
    return int(log.count(QRegularExpression(QStringLiteral("2\\.5 Type +: %1\r\n").arg(type))));
}

// A server that stops answering freezes the main window in its next query; the watchdog
// reports it once however long it stays frozen, and the program goes on once the server does.
TEST_F(ErrorReportTest, AMainWindowFrozenOnAHungServerGivesOneReport) {
    Start("click:ctl1001;click:ctl2");
    LogInAsMaria();
    ASSERT_EQ(::kill(pid_t(server_.ProcessId()), SIGSTOP), 0);
    Xdotool({"key", "alt+a"});
    const bool reported =
        WaitUntil([&] { return Reports(LogText(), "EFrozenApplication") > 0; }, 60);
    QThread::sleep(8);
    ::kill(pid_t(server_.ProcessId()), SIGCONT);
    ASSERT_TRUE(reported) << LogText().toStdString();
    EXPECT_EQ(Reports(LogText(), "EFrozenApplication"), 1) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains(QRegularExpression(R"(\|open_order\.cpp *\|)")))
        << LogText().toStdString();
    EXPECT_EQ(program_.Process().state(), QProcess::Running);
}

// A processor fault in a thread of the program that is not the main one: one report, and the
// program ends with the fault's signal.
TEST_F(ErrorReportTest, ACrashInAWorkerThreadGivesOneReport) {
    VELKORAN_SKIP_UNDER_SANITIZERS(velkoran::testing::kCrashesOnPurpose);
    Start("click:ctl1001;click:ctl2");
    LogInAsMaria();
    QString worker;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(program_.Process().processId()),
                       QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        if (ReadAll(task + "/comm").trimmed() == "QXcbEventQueue")
            worker = QFileInfo(task).fileName();
    }
    ASSERT_FALSE(worker.isEmpty());
    ASSERT_EQ(::syscall(SYS_tgkill, pid_t(program_.Process().processId()), worker.toInt(), SIGSEGV),
              0);
    ASSERT_TRUE(program_.Process().waitForFinished(60000)) << LogText().toStdString();
    EXPECT_EQ(program_.Process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Reports(LogText(), "[^\r]+"), 1) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains(QStringLiteral("Exception Thread: ID=") + worker))
        << LogText().toStdString();
}

}  // namespace
}  // namespace velkoran::testing
