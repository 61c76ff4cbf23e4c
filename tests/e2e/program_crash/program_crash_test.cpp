// The program itself, as a clerk's machine holds it (embedded demo databases, the library's
// settings in its INI file), ended from outside: a signal another process sends it is
// reported once, as that signal; every ordinary end (the window closed, SIGTERM, the display
// gone) leaves no report at all.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <csignal>
#include <memory>

#include "platform/text_file.h"
#include "tests/support/private_display.h"
#include "tests/support/wait_until.h"

namespace velkoran::testing {
namespace {

class ProgramEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_EQ(QProcess::execute(QStringLiteral(VELKORAN_DBTOOL),
                                    {QStringLiteral("--demo"), folder_.filePath("data")}),
                  0);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELKORAN_PROGRAM), folder_.filePath("velkoran")));
        ASSERT_TRUE(writeLines(folder_.filePath("VELKORAN.INI"),
                               {"IP DO SERVIDOR CENTRAL.........................: ",
                                "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........: 3",
                                "QDE DIAS PARA ENTREGA APOS SEG A QUI...........: 1",
                                "LAGURA DA REQUISICAO (QDE TRACOS)..............: 40",
                                "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....: 30",
                                "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15"}));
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
    bool InternalErrorLogged() const { return QFile::exists(LibraryFolder() + "/velkoran.log"); }

    // Starts the program on Display (offscreen when empty) and waits for its login panel.
    void StartAndWaitForLogin(const QString& display) {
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
        environment.remove("ZIVOVADUV_VIEWER");
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(folder_.path());
        program_.start(folder_.filePath("velkoran"), {});
        ASSERT_TRUE(program_.waitForStarted());
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(folder_.filePath("DiagIni.txt")); }, 60));
        // The watchdog finds the window and probes it before the end comes.
        QThread::msleep(1000);
    }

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
    EXPECT_EQ(Log(), QString());
    EXPECT_FALSE(InternalErrorLogged());
}

}  // namespace
}  // namespace velkoran::testing
