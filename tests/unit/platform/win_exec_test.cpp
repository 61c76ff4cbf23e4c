/*
 * Tests splitCommandLine against the Windows argument rules, then launches a copied stub through
 * WinExec and watches it. The stub finds its record folder through ARGV_RECORDER_FOLDER. It writes
 * its pid, a session text and its argv there, then waits for a release file. Each run test
 * installs the stub, points the program folder at it, launches it and waits for the record. It
 * then checks the arguments and that the stub still runs, and releases it until /proc no longer
 * lists it.
 */
#include "platform/win_exec.h"

#include "platform/program_folder.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace velkoran {
namespace {

// In x a\\\"b, three backslashes before a quote give one backslash and a literal quote.
// Backslashes not before a quote stay as they are. A doubled quote inside quotes gives one quote,
// "" gives an empty argument, and an empty line gives no arguments.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        QString commandLine;
        QStringList argv;
    };
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {R"("C:\Program Files\x.exe" "a b" c)", {R"(C:\Program Files\x.exe)", "a b", "c"}},
        {R"(C:\dir\prog.exe \\srv\share\Interfac01\PedItens.txt)",
         {R"(C:\dir\prog.exe)", R"(\\srv\share\Interfac01\PedItens.txt)"}},
        {R"(x a\\\"b "c d\\" e""f)", {"x", R"(a\"b)", R"(c d\)", "ef"}},
        {R"(x a\\b\ c)", {"x", R"(a\\b\)", "c"}},
        {R"(x "say ""hi""")", {"x", R"(say "hi")"}},
        {R"(x "" "open)", {"x", "", "open"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandLine(c.commandLine), c.argv) << c.commandLine.toStdString();
    }
}

// What the stub program recorded about itself.
struct StubRun {
    qint64 pid = 0;
    QString session;
    QStringList argv;
};

class WinExecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkdir("record"));
        // Set before any WinExec call so the launched stub inherits it and knows where to write
        // argv.txt and look for release.
        qputenv("ARGV_RECORDER_FOLDER", QFile::encodeName(recordFolder()));
    }

    // Clears the program folder so one test's folder does not steer program lookup in the next.
    void TearDown() override { setProgramFolder({}); }

    QString recordFolder() const { return dir_.filePath("record"); }

    QString installStub(const QString& relativePath) const {
        const QString path = dir_.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::copy(ARGV_RECORDER, path));
        return path;
    }

    // Polls up to 1000 times at 10 ms, about ten seconds. The record is the pid, the session text,
    // then one argv entry per line; removeLast drops the empty piece after the final newline.
    std::optional<StubRun> waitForRun() const {
        QFile file(recordFolder() + "/argv.txt");
        for (int i = 0; i < 1000 && !file.exists(); ++i) {
            QThread::msleep(10);
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeLast();
        StubRun run{lines.value(0).toLongLong(), lines.value(1), lines.mid(2)};
        return run;
    }

    // The name field is in parentheses and may itself hold ')', so the last ')' is used; the state
    // letter is two bytes on, past a space. A null QChar means the process is gone.
    static QChar processState(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return QChar();
        }
        // A process that ends between the open and the read leaves nothing to read.
        const QByteArray text = stat.readAll();
        const qsizetype nameEnd = text.lastIndexOf(')');
        if (nameEnd < 0 || nameEnd + 2 >= text.size()) {
            return QChar();
        }
        return QLatin1Char(text.at(nameEnd + 2));
    }

    // Lets the stub end and waits until nothing of it is left in the process table.
    void releaseAndExpectReaped(qint64 pid) const {
        QFile release(recordFolder() + "/release");
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        release.close();
        QChar state = processState(pid);
        // A zombie keeps its stat file, so the loop ends early only once the process is reaped,
        // not merely exited.
        for (int i = 0; i < 1000 && !state.isNull(); ++i) {
            QThread::msleep(10);
            state = processState(pid);
        }
        EXPECT_TRUE(state.isNull()) << "process left in state " << state.toLatin1();
    }

    QTemporaryDir dir_;
};

TEST_F(WinExecTest, StartsTheProgramDetachedWithItsArguments) {
    struct Case {
        QString stub;
        QString programFolder;
        QString commandLine;  // {dir} stands for the test folder
        QStringList arguments;
    };
    // The first case's unquoted path holds a space and differs in case from the stub, yet
    // arguments are expected from OM on. The last names the program bare, to be found in the
    // program folder.
    const Case cases[] = {
        {"Pasta Velkoran/tarvelo.exe",
         "Pasta Velkoran",
         R"({dir}/Pasta Velkoran/TARVELO.EXE OM \\srv\share\Interfac01\PedItens.txt João da Silva)",
         {"OM", R"(\\srv\share\Interfac01\PedItens.txt)", "João", "da", "Silva"}},
        {"Cadastro/cadastro",
         "",
         R"("{dir}/Cadastro/cadastro" "Posto Central" "(11) 5555-0000")",
         {"Posto Central", "(11) 5555-0000"}},
        {"bin/Cadastro", "bin", "CADASTRO", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        // Removes the previous case's argv.txt and release, so waitForRun waits for this run's
        // record.
        QDir(recordFolder()).removeRecursively();
        QDir().mkpath(recordFolder());
        installStub(c.stub);
        setProgramFolder(c.programFolder.isEmpty() ? QString() : dir_.filePath(c.programFolder));
        QString commandLine = c.commandLine;
        commandLine.replace("{dir}", dir_.path());

        ASSERT_TRUE(WinExec(commandLine, SW_SHOWMINIMIZED));
        const auto run = waitForRun();
        ASSERT_TRUE(run);
        EXPECT_EQ(run->argv.mid(1), c.arguments);
        EXPECT_EQ(run->session, "own session");
        // The stub waits for its release, so WinExec came back while it was running.
        const QChar state = processState(run->pid);
        EXPECT_TRUE(!state.isNull() && state != QLatin1Char('Z')) << state.toLatin1();
        releaseAndExpectReaped(run->pid);
    }
}

// Each line must make WinExec return false: blank input, a missing absolute path, a bare name
// found nowhere, a text file that is no program, and a quoted path into a missing folder.
TEST_F(WinExecTest, ReportsAProgramThatCannotStart) {
    QFile plain(dir_.filePath("plain.exe"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program");
    plain.close();
    setProgramFolder(dir_.path());
    const QString commandLines[] = {"",
                                    "   ",
                                    dir_.filePath("missing.exe") + " a",
                                    "velkoran-missing-program a",
                                    "plain.exe",
                                    "\"" + dir_.filePath("missing folder") + "/x\""};
    for (const QString& commandLine : commandLines) {
        EXPECT_FALSE(WinExec(commandLine, SW_SHOWNORMAL)) << commandLine.toStdString();
    }
}

}  // namespace
}  // namespace velkoran
