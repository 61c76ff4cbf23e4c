/*
 * Drives one or more copies of the velkoran program on a private X display for tests. The
 * constructor builds a temporary program folder, and Start runs a copy there with its data,
 * configuration and temporary folders inside it. Input and window lookups go through xdotool,
 * field text is read back through the clipboard with xclip, and databases are read, written or
 * held locked with isql-fb. process_ is the current copy, and Start moves any earlier one into
 * earlierCopies_, where it keeps running until the destructor kills it. Window and message methods
 * need a started copy.
 */
#include "tests/support/demo_program.h"

#include "platform/text_file.h"
#include "tests/support/demo_program_folder.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>

namespace velkoran::testing {

namespace {

// The limit for each isql run and for a held transaction to confirm its rows.
constexpr int kIsqlSeconds = 30;
// An anchored pattern of window titles that count as message boxes.
const QString kMessageBoxes =
    QStringLiteral("^(VELKORAN - PedidosK|Confirma.*|Aviso|Erro|Informa.*)$");
// A text no field holds, put in the clipboard to tell a fresh copy from an old one.
const QString kNothingCopied = QStringLiteral("<nothing copied>");

}  // namespace

// ready_ is false without a display name, a valid temporary folder, or a built program folder; the
// folder is not built when the display is missing.
DemoProgram::DemoProgram(const PrivateDisplay& display, const QString& program,
                         const QString& dbtool)
    : display_(display) {
    ready_ = !display_.Name().isEmpty() && folder_.isValid() &&
             MakeDemoProgramFolder(folder_.path(), program, dbtool);
}

// The current copy joins the earlier ones so a single loop ends them all; empty entries from a
// never-started copy are skipped, and each copy is given ten seconds to exit.
DemoProgram::~DemoProgram() {
    earlierCopies_.push_back(std::move(process_));
    for (const std::unique_ptr<QProcess>& copy : earlierCopies_) {
        if (copy != nullptr && copy->state() != QProcess::NotRunning) {
            copy->kill();
            copy->waitForFinished(10000);
        }
    }
}

// Writes the demo settings followed by the extra lines into the folder's VELKORAN.INI.
void DemoProgram::WriteSettings(const QStringList& extra) const {
    writeLines(Path(QStringLiteral("VELKORAN.INI")), kDemoSettings + extra);
}

// An earlier copy is kept running, not killed, so a test can have two copies up at once.
QProcess& DemoProgram::Start() {
    if (process_ != nullptr)
        earlierCopies_.push_back(std::move(process_));
    // The show handler writes it anew: its presence then tells that this copy is up.
    QFile::remove(Path(QStringLiteral("DiagIni.txt")));
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // ReportLog reads the report log from this share folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
    // A copy the test kills leaves its temporary folder: in the test's folder, it goes with it.
    environment.insert(QStringLiteral("TMPDIR"), folder_.path());
    // Without the report viewer a report is only logged: the run goes on, and the log tells.
    environment.remove(QStringLiteral("VELKORAN_BINARY_DIR"));
    environment.remove(QStringLiteral("ZIVOVADUV_VIEWER"));
    environment.remove(QStringLiteral("ZIVOVADUV_VIEWER_SCRIPT"));
    process_->setProcessEnvironment(environment);
    process_->setWorkingDirectory(folder_.path());
    // The copy's error output goes to the test's own, not into the process buffer.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(Path(QStringLiteral("velkoran")), {});
    process_->waitForStarted();
    return *process_;
}

// True when there is no copy or it has ended; the wait has a 50 ms floor, so 0 seconds still waits
// 50 ms.
bool DemoProgram::Ended(int seconds) {
    return process_ == nullptr || process_->state() == QProcess::NotRunning ||
           process_->waitForFinished(std::max(seconds * 1000, 50));
}

bool DemoProgram::Terminate(int seconds) {
    return process_ == nullptr || End(*process_, SIGTERM, seconds);
}

// ::kill is used so any signal can be sent, where QProcess::kill would always send SIGKILL.
bool DemoProgram::End(QProcess& copy, int signal, int seconds) {
    if (copy.state() == QProcess::NotRunning)
        return true;
    ::kill(static_cast<pid_t>(copy.processId()), signal);
    return copy.waitForFinished(std::max(seconds * 1000, 50));
}

// The copy is up when both DiagIni.txt, removed by Start, exists and a visible window of its
// process named "Dispensa" appears within 30 seconds; the first such window is used.
bool DemoProgram::WaitForLoginPanel() {
    const QString pid = QString::number(process_->processId());
    QString window;
    if (!WaitUntil(
            [&] {
                window = Xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name",
                                  "Dispensa"})
                             .section(QLatin1Char('\n'), 0, 0);
                return QFile::exists(Path("DiagIni.txt")) && !window.isEmpty();
            },
            30))
        return false;
    // With another copy's window on the display the keyboard goes to this one.
    const bool anotherCopy =
        std::any_of(earlierCopies_.begin(), earlierCopies_.end(),
                    [](const auto& copy) { return copy->state() != QProcess::NotRunning; });
    if (anotherCopy)
        Xdotool({"windowfocus", "--sync", window});
    return true;
}

// The user and password are typed into the login panel, and success means the main window appeared
// within 30 seconds.
bool DemoProgram::LogIn(const QString& user, const QString& password) {
    if (!WaitForLoginPanel())
        return false;
    display_.Type(user);
    display_.Type(password);
    return WaitUntil([this] { return !MainWindow().isEmpty(); }, 30);
}

// The station-in-use login brings two messages, answered with Escape and then Return, before the
// main window.
bool DemoProgram::LogInAtStationInUse(const QString& user, const QString& password) {
    if (!WaitForLoginPanel())
        return false;
    display_.Type(user);
    display_.Type(password);
    return Acknowledge(QStringLiteral("Escape")) && Acknowledge(QStringLiteral("Return")) &&
           WaitUntil([this] { return !MainWindow().isEmpty(); }, 30);
}

// The first visible window of this copy titled "Produtos Prontos", or empty when there is none.
QString DemoProgram::MainWindow() const {
    if (process_ == nullptr)
        return {};
    return Xdotool({"search", "--all", "--onlyvisible", "--pid",
                    QString::number(process_->processId()), "--name", "Produtos Prontos"})
        .section(QLatin1Char('\n'), 0, 0);
}

// One xdotool call per key, each pressed with a 60 ms delay.
void DemoProgram::Key(const QStringList& keys) const {
    for (const QString& key : keys)
        Xdotool({"key", "--delay", "60", key});
}

void DemoProgram::Type(const QString& text) const {
    Xdotool({"type", "--delay", "40", text});
}

// The coordinates are relative to the main window.
void DemoProgram::Click(int x, int y) const {
    Xdotool({"mousemove", "--window", MainWindow(), QString::number(x), QString::number(y), "click",
             "1"});
}

// The first visible window of this copy whose title matches the message pattern.
QString DemoProgram::MessageBox() const {
    if (process_ == nullptr)
        return {};
    return Xdotool({"search", "--all", "--onlyvisible", "--pid",
                    QString::number(process_->processId()), "--name", kMessageBoxes})
        .section(QLatin1Char('\n'), 0, 0);
}

bool DemoProgram::MessageShown() const {
    return !MessageBox().isEmpty();
}

bool DemoProgram::WaitForMessage(int seconds) const {
    return WaitUntil([this] { return MessageShown(); }, seconds);
}

// Focuses the box and presses the key in a single xdotool call, then waits up to ten seconds for
// the first box to differ, whether closed or replaced by another; false when no box was shown or
// it stayed.
bool DemoProgram::Answer(const QString& key) const {
    const QString box = MessageBox();
    if (box.isEmpty())
        return false;
    Xdotool({"windowfocus", box, "key", key});
    if (!WaitUntil([&] { return MessageBox() != box; }, 10))
        return false;
    // Without a window manager the keyboard focus went with the box: it goes back to the
    // window the box was over, as the clerk's desktop gives it back.
    const QString next = MessageBox();
    const QString window = next.isEmpty() ? MainWindow() : next;
    if (!window.isEmpty())
        Xdotool({"windowfocus", window});
    return true;
}

bool DemoProgram::Acknowledge(const QString& key, int seconds) const {
    return WaitForMessage(seconds) && Answer(key);
}

// The marker xclip keeps serving the clipboard until it is killed at the end. The first wait
// confirms the marker arrived, and the second repeats select-all and copy until the clipboard
// changes.
QString DemoProgram::FocusedText() const {
    // A marker in the clipboard first tells an old text from the field's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_.Name());
    QProcess marker;
    marker.setProcessEnvironment(environment);
    marker.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-quiet"});
    marker.waitForStarted();
    // No event loop runs here to write the marker: it is written and closed before going on.
    marker.write(kNothingCopied.toUtf8());
    marker.waitForBytesWritten();
    marker.closeWriteChannel();
    QString copied;
    const auto paste = [&] {
        QProcess reader;
        reader.setProcessEnvironment(environment);
        reader.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
        // Each read of the clipboard is limited to five seconds.
        reader.waitForFinished(5000);
        copied = QString::fromUtf8(reader.readAllStandardOutput());
    };
    WaitUntil(
        [&] {
            paste();
            return copied == kNothingCopied;
        },
        5);
    WaitUntil(
        [&] {
            Key({"ctrl+a", "ctrl+c"});
            paste();
            return copied != kNothingCopied;
        },
        3);
    marker.kill();
    marker.waitForFinished(1000);
    // A field that copied nothing leaves the marker, which is returned as an empty string.
    return copied == kNothingCopied ? QString() : copied;
}

// Up to three tries, each waiting up to five seconds for the field to read back exactly the text.
bool DemoProgram::TypeIntoField(const QString& text) const {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Type(text);
        if (WaitUntil([&] { return FocusedText() == text; }, 5))
            return true;
        // What arrived is replaced as a whole.
        Key({"ctrl+a", "BackSpace"});
    }
    return false;
}

// Once the program has made its engine root, isql must use the same root and lock folder so both
// share the database files.
QProcessEnvironment DemoProgram::EngineEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program makes its engine root when it first starts; before that the engine's own
    // settings serve, with nobody else on the files.
    if (!QFile::exists(Path(QStringLiteral("data/firebird/firebird.conf"))))
        return environment;
    environment.insert(QStringLiteral("FIREBIRD"), Path(QStringLiteral("data/firebird")));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), Path(QStringLiteral("data/firebird/lock")));
    return environment;
}

QString DemoProgram::DatabaseFile(const QString& database) const {
    return Path(QStringLiteral("data/") + database + QStringLiteral(".fdb"));
}

// With list output, isql prints each column as its name followed by the value, and only lines
// starting "R " are kept, so the select must name its column R. "<null>" becomes a null string,
// and any error output replaces all rows with one "ERROR: " row.
QStringList DemoProgram::Rows(const QString& database, const QString& select) const {
    QProcess isql;
    isql.setProcessEnvironment(EngineEnvironment());
    isql.start(QStringLiteral("isql-fb"),
               {"-user", "sysdba", "-ch", "UTF8", "-q", DatabaseFile(database)});
    isql.write(("set list on;\n" + select + ";\n").toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(kIsqlSeconds * 1000);
    const QString errors = QString::fromUtf8(isql.readAllStandardError()).trimmed();
    if (!errors.isEmpty())
        return {QStringLiteral("ERROR: ") + errors};
    QStringList rows;
    for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split('\n')) {
        if (!line.startsWith(QLatin1String("R ")))
            continue;
        const QString value = line.mid(2).trimmed();
        rows << (value == QLatin1String("<null>") ? QString() : value);
    }
    return rows;
}

// The first row, or an empty string when there are none or the select failed.
QString DemoProgram::Value(const QString& database, const QString& select) const {
    const QStringList rows = Rows(database, select);
    return rows.isEmpty() ? QString() : rows.front();
}

// The statements are committed at the end, and the returned error output is empty when all went
// through.
QString DemoProgram::Execute(const QString& database, const QString& statements) const {
    QProcess isql;
    isql.setProcessEnvironment(EngineEnvironment());
    isql.start(QStringLiteral("isql-fb"),
               {"-user", "sysdba", "-ch", "UTF8", "-q", DatabaseFile(database)});
    isql.write((statements + "\ncommit;\n").toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(kIsqlSeconds * 1000);
    return QString::fromUtf8(isql.readAllStandardError()).trimmed();
}

// isql stays open with the statements uncommitted, so their rows stay locked. The constructor
// waits until the closing select's HELD answer shows; peek leaves the output unread.
DemoProgram::HeldTransaction::HeldTransaction(const DemoProgram& program, const QString& database,
                                              const QString& statements) {
    isql_.setProcessEnvironment(program.EngineEnvironment());
    isql_.start(QStringLiteral("isql-fb"),
                {"-user", "sysdba", "-q", program.DatabaseFile(database)});
    isql_.waitForStarted();
    // The last statement's answer tells that the rows are held.
    isql_.write((statements + "\nselect 'HELD' from RDB$DATABASE;\n").toUtf8());
    WaitUntil(
        [&] {
            isql_.waitForReadyRead(100);
            return isql_.peek(1 << 16).contains("HELD");
        },
        kIsqlSeconds);
}

DemoProgram::HeldTransaction::~HeldTransaction() {
    Release();
}

// Rolls back and quits, killing isql if it does not finish in time. A second call does nothing,
// since the process has ended.
void DemoProgram::HeldTransaction::Release() {
    if (isql_.state() == QProcess::NotRunning)
        return;
    isql_.write("rollback;\nquit;\n");
    isql_.closeWriteChannel();
    if (!isql_.waitForFinished(kIsqlSeconds * 1000))
        isql_.kill();
}

// Empty when the copy has written no log yet.
QString DemoProgram::ReportLog() const {
    QFile log(Path(QStringLiteral("share/ZivovaDuv/velkoran.zdl")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

}  // namespace velkoran::testing
