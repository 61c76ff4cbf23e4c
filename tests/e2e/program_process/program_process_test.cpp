// The program run as a clerk runs it: a child process on a private X display (Xvfb), typed at
// with xdotool, on a program folder of its own with the demo databases embedded.
#include "platform/text_file.h"
#include "tests/support/demo_program_folder.h"
#include "tests/support/private_display.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <iostream>
#include <memory>

namespace velkoran::testing {
namespace {

std::unique_ptr<PrivateDisplay> display;

class ProgramProcessTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        ASSERT_FALSE(display->Name().isEmpty()) << "no X display for the program";
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(MakeDemoProgramFolder(folder_.path(), VELKORAN_PROGRAM, VELKORAN_DBTOOL));
    }
    void TearDown() override {
        for (const auto& program : programs_) {
            // A failed wait says nothing of why; what the program said and whether it still
            // ran does.
            if (HasFailure())
                std::cerr << "program " << program->processId() << ", "
                          << (program->state() == QProcess::NotRunning ? "ended" : "running")
                          << ", said:\n"
                          << program->readAllStandardError().toStdString() << '\n';
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished();
            }
        }
    }

    QProcess& Start(const QString& viewerScript = {}, const QStringList& wrapper = {}) {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!viewerScript.isEmpty()) {
            environment.insert("ZIVOVADUV_VIEWER", VELKORAN_VIEWER);
            environment.insert("ZIVOVADUV_VIEWER_SCRIPT", viewerScript);
            environment.insert("XDG_DATA_HOME", folder_.filePath("share"));
            environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
        }
        environment.insert("DISPLAY", display->Name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program->setProcessEnvironment(environment);
        program->setWorkingDirectory(folder_.path());
        if (wrapper.isEmpty())
            program->start(folder_.filePath("velkoran"), {});
        else
            program->start(wrapper.first(), wrapper.mid(1) << folder_.filePath("velkoran"));
        EXPECT_TRUE(program->waitForStarted());
        programs_.push_back(std::move(program));
        return *programs_.back();
    }

    static bool Ended(QProcess& program, int seconds) {
        return program.state() == QProcess::NotRunning ||
               program.waitForFinished(std::max(seconds * 1000, 50));
    }

    static QString Xdotool(const QStringList& arguments) { return display->Xdotool(arguments); }
    static void Type(const QString& text) { display->Type(text); }
    // The main windows shown on the display, one line each.
    static int MainWindowsShown() {
        const QString found = Xdotool({"search", "--onlyvisible", "--name", "Dispensa"});
        return found.isEmpty() ? 0 : int(found.split('\n').size());
    }
    // The login panel is up once the show handler has run and the main window shows.
    bool WaitForLoginPanel(int windows) {
        return WaitUntil(
            [&] {
                return QFile::exists(folder_.filePath("DiagIni.txt")) &&
                       MainWindowsShown() >= windows;
            },
            30);
    }

    // EMUSO of the station, read with isql-fb on the embedded databases while the program may
    // be running, through the engine root the program shares.
    QString InUse(const QString& station) const {
        QProcess isql;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FIREBIRD", folder_.filePath("data/firebird"));
        environment.insert("FIREBIRD_LOCK", folder_.filePath("data/firebird/lock"));
        isql.setProcessEnvironment(environment);
        isql.start("isql-fb", {"-user", "sysdba", "-q", folder_.filePath("data/dados.fdb")});
        isql.write(QString("set list on; select '[' || coalesce(EMUSO, '') || ']' as E from "
                           "ESTACOES where ESTACAO = '%1';\n")
                       .arg(station)
                       .toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(30000);
        const QString out = QString::fromUtf8(isql.readAllStandardOutput());
        const qsizetype open = out.indexOf('[');
        return open < 0 ? "?" : out.mid(open + 1, out.indexOf(']', open) - open - 1);
    }

    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};

// The program's folder as the build leaves it holds the report viewer and the dialogs it
// becomes, which the program looks for next to itself: started from there, its errors reach the
// clerk in a dialog.
TEST(ProgramFolder, HoldsTheReportViewer) {
    for (const char* name : {"zivovaduv-viewer", "zivovaduv-viewer-dialogs"}) {
        const QFileInfo viewer(QFileInfo(VELKORAN_PROGRAM).dir().filePath(name));
        EXPECT_TRUE(viewer.isFile() && viewer.isExecutable()) << viewer.filePath().toStdString();
    }
}

// Whatever stops the start-up before the login panel, the clerk is told (a message box, which
// the test dismisses) and the program ends with the status of a failed start; it never stays
// behind as a window without its login.
TEST_F(ProgramProcessTest, AStartUpThatCannotFinishEndsAfterItsMessage) {
    struct Case {
        const char* name;
        std::function<void(const QTemporaryDir&)> prepare;
    };
    const Case cases[] = {
        {"the trace file cannot be written",
         [](const QTemporaryDir& folder) { QDir(folder.path()).mkdir("DiagIni.txt"); }},
        {"empty settings file",
         [](const QTemporaryDir& folder) { writeLines(folder.filePath("VELKORAN.INI"), {}); }},
        {"settings without the order-search days",
         [](const QTemporaryDir& folder) {
             QStringList lines = kDemoSettings;
             lines.removeAt(4);
             writeLines(folder.filePath("VELKORAN.INI"), lines);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder_.path()).rmdir("DiagIni.txt");
        QFile::remove(folder_.filePath("DiagIni.txt"));
        writeLines(folder_.filePath("VELKORAN.INI"), kDemoSettings);
        c.prepare(folder_);
        QProcess& program = Start();
        int boxes = 0;
        const bool ended = WaitUntil(
            [&] {
                if (Ended(program, 0))
                    return true;
                // A message box of the program is the active window: it is answered.
                const QString box =
                    Xdotool({"search", "--onlyvisible", "--name", "^VELKORAN - PedidosK$"});
                if (!box.isEmpty()) {
                    Xdotool({"windowfocus", box.section('\n', 0, 0), "key", "Return"});
                    ++boxes;
                }
                return false;
            },
            60);
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_GE(boxes, 1);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
    }
}

// SIGTERM while a message box is open (a refused login) ends the program the ordinary way
// within seconds; SIGHUP, the session going away, frees the station of a clerk logged in.
TEST_F(ProgramProcessTest, TerminationAndHangUpEndTheProgramTheOrdinaryWay) {
    {
        SCOPED_TRACE("SIGTERM with a message box open");
        QProcess& program = Start();
        ASSERT_TRUE(WaitForLoginPanel(1));
        Type("maria");
        Type("9999");
        ASSERT_TRUE(WaitUntil(
            [] {
                return !Xdotool({"search", "--onlyvisible", "--name", "^VELKORAN - PedidosK$"})
                            .isEmpty();
            },
            10));
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(Ended(program, 10)) << "the program did not end";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(readAllLines(folder_.filePath("Interfac/Saida.txt")), QStringList{"Fim"});
        EXPECT_EQ(InUse("01"), "N");
    }
    {
        SCOPED_TRACE("SIGHUP while logged in");
        QFile::remove(folder_.filePath("DiagIni.txt"));
        QProcess& program = Start();
        ASSERT_TRUE(WaitForLoginPanel(1));
        Type("maria");
        Type("1234");
        ASSERT_TRUE(WaitUntil([&] { return InUse("01") == "S"; }, 20));
        ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
        ASSERT_TRUE(Ended(program, 10)) << "the program did not end";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(InUse("01"), "");
        EXPECT_EQ(readAllLines(folder_.filePath("Interfac01/Saida.txt")), QStringList{"Fim"});
    }
}

// An error report is on the screen, with nobody to answer it, when the session ends: the
// program ends all the same, the ordinary way, and frees the station.
TEST_F(ProgramProcessTest, HangUpWhileAnErrorReportIsOnTheScreenEndsTheProgram) {
    // A limit file that holds no number fails the new order with a report.
    ASSERT_TRUE(writeLines(folder_.filePath("qdemaxped.txt"), {"muitos"}));
    QProcess& program = Start("wait:120000");
    ASSERT_TRUE(WaitForLoginPanel(1));
    Type("maria");
    Type("1234");
    ASSERT_TRUE(WaitUntil([&] { return InUse("01") == "S"; }, 20));
    ASSERT_TRUE(WaitUntil(
        [] {
            return !Xdotool({"search", "--onlyvisible", "--name", "MARIA"}).isEmpty();
        },
        20));
    Xdotool({"key", "alt+a"});
    ASSERT_TRUE(WaitUntil(
        [] {
            return !Xdotool({"search", "--onlyvisible", "--name", "Error occurred"}).isEmpty();
        },
        30))
        << "no error report on the screen";

    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);

    ASSERT_TRUE(Ended(program, 15)) << "the program did not end";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(InUse("01"), "");
}

// Two copies on one machine share the embedded databases: both reach their login panels, and
// isql-fb reads the databases while they run.
TEST_F(ProgramProcessTest, TwoCopiesOnOneMachineBothReachTheirLoginPanels) {
    QProcess& first = Start();
    ASSERT_TRUE(WaitForLoginPanel(1));
    QProcess& second = Start();
    ASSERT_TRUE(WaitForLoginPanel(2));
    QThread::msleep(1000);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(second.state(), QProcess::Running) << second.readAllStandardError().toStdString();
    EXPECT_EQ(InUse("02"), "S");
    for (QProcess* program : {&first, &second}) {
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        EXPECT_TRUE(Ended(*program, 10));
        EXPECT_EQ(program->exitCode(), 0);
    }
}

// The mark that a copy of the program runs, a named semaphore in the machine's shared memory,
// lasts as long as the program. The program runs here over a shared-memory folder of its own,
// which the shell around it lists once the login panel is up and again after the program's
// end; a termination request reaches the program through that shell.
TEST_F(ProgramProcessTest, TheRunningMarkGoesWithTheProgram) {
    if (QProcess::execute("unshare", {"-rm", "sh", "-c", "mount -t tmpfs tmpfs /dev/shm"}) != 0)
        GTEST_SKIP() << "this machine gives no process a shared-memory folder of its own "
                        "(unshare -rm: user namespaces)";
    // Each listing is renamed into place whole: the test reads it as soon as it is there.
    const QString script = QStringLiteral(
        "mount -t tmpfs tmpfs /dev/shm || exit 90\n"
        "\"$0\" & program=$!\n"
        "trap 'kill -TERM $program' TERM\n"
        "until [ -e DiagIni.txt ] || ! kill -0 $program 2>/dev/null; do sleep 0.1; done\n"
        "ls /dev/shm > shm-running.tmp && mv shm-running.tmp shm-running.txt\n"
        "wait $program; status=$?\n"
        "if kill -0 $program 2>/dev/null; then wait $program; status=$?; fi\n"
        "ls /dev/shm > shm-ended.tmp && mv shm-ended.tmp shm-ended.txt\n"
        "exit $status\n");
    QProcess& program = Start({}, {"unshare", "-rm", "sh", "-c", script});
    ASSERT_TRUE(WaitForLoginPanel(1));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(folder_.filePath("shm-running.txt")); }, 10));
    EXPECT_TRUE(readAllLines(folder_.filePath("shm-running.txt"))
                    .value_or(QStringList())
                    .contains("sem.InstanciaIniciada"));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(Ended(program, 10)) << "the program did not end";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(folder_.filePath("shm-ended.txt")));
    EXPECT_FALSE(readAllLines(folder_.filePath("shm-ended.txt"))
                     .value_or(QStringList())
                     .contains("sem.InstanciaIniciada"));
}

}  // namespace
}  // namespace velkoran::testing
