#include "tests/support/demo_program_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace velkoran::testing {
namespace {

// The program, copied into a program folder of its own with the demo databases embedded and
// settings without a server address, as a clerk's machine would hold it.
class ShutdownSignalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(MakeDemoProgramFolder(folder_.path(), QStringLiteral(VELKORAN_PROGRAM),
                                          QStringLiteral(VELKORAN_DBTOOL)));
    }

    // Waits up to half a minute for the show handler's trace file, which tells that the
    // program has attached its databases and shows its login panel.
    bool WaitUntilShown() const {
        for (int tries = 0; tries < 300; ++tries) {
            if (QFile::exists(folder_.filePath("DiagIni.txt"))) {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    QTemporaryDir folder_;
};

// Asked to end by a signal once its databases are attached, the program closes its main window
// the ordinary way, writing its exit file, instead of running on without its database engine.
// The engine is shut down with it: its lock folder keeps only the files it keeps for good, not
// a trace file more with every end.
TEST_F(ShutdownSignalTest, TerminationClosesTheMainWindowTheOrdinaryWay) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QFile::remove(folder_.filePath("Interfac/Saida.txt"));
        QFile::remove(folder_.filePath("DiagIni.txt"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder_.path());
        program.start(folder_.filePath("velkoran"), {});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(WaitUntilShown());

        ::kill(static_cast<pid_t>(program.processId()), signal);

        ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        QFile exitFile(folder_.filePath("Interfac/Saida.txt"));
        ASSERT_TRUE(exitFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(exitFile.readAll(), "Fim\r\n");
        EXPECT_THAT(
            QDir(folder_.filePath("data/firebird/lock")).entryList(QDir::Files),
            ::testing::IsSubsetOf({QStringLiteral("fb_init"), QStringLiteral("fb_rename_guard")}));
    }
}

}  // namespace
}  // namespace velkoran::testing
