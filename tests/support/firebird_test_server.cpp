/*
 * Runs a private Firebird server from a temporary root. Start writes the configuration, builds the
 * security database with an embedded isql, launches the server with FIREBIRD and FIREBIRD_LOCK
 * pointing into the root, polls the loopback port until it accepts, then creates each aliased
 * database through the server. Stop, which the destructor also calls, terminates the process and
 * kills it if it lingers.
 */
#include "tests/support/firebird_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <stdexcept>

namespace velkoran::testing {

namespace {

// WriteConfiguration gives each name here a databases.conf line and Start creates a database for
// each, so adding an alias gives both.
const char* const kAliases[] = {"dados", "interfac", "bkpped", "local", "tutorial"};
const QString kFirebirdHome = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Probes with a plain TCP connect: true only when something listens on the port; the socket is
// closed either way, so each probe uses a fresh descriptor.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Throws instead of returning, so a configuration that could not be written stops Start before the
// server is launched.
void WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        throw std::runtime_error(("cannot write " + path).toStdString());
    }
}

}  // namespace

FirebirdTestServer::FirebirdTestServer() : port_(reservation_.Port()) {}

FirebirdTestServer::~FirebirdTestServer() {
    Stop();
}

QString FirebirdTestServer::ServerSetting() const {
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

QString FirebirdTestServer::DatabaseFile(const QString& alias) const {
    return root_.filePath(QStringLiteral("db/") + alias + QStringLiteral(".fdb"));
}

// Builds the root the engine reads through FIREBIRD: db for the database files, lock for
// FIREBIRD_LOCK, and the message file linked from the system install.
void FirebirdTestServer::WriteConfiguration() const {
    QDir(root_.path()).mkpath(QStringLiteral("db"));
    QDir(root_.path()).mkpath(QStringLiteral("lock"));
    QFile::link(kFirebirdHome + QStringLiteral("/firebird.msg"),
                root_.filePath(QStringLiteral("firebird.msg")));
    // The character-set module is copied, not linked: through a link the engine does not
    // register WIN1252.
    QDir(root_.path()).mkpath(QStringLiteral("intl"));
    for (const QString& name : {QStringLiteral("libfbintl.so"), QStringLiteral("fbintl.conf")}) {
        QFile::copy(kFirebirdHome + QStringLiteral("/intl/") + name,
                    root_.filePath(QStringLiteral("intl/") + name));
    }
    // RemoteServicePort and IpcName both carry the port, so servers on different ports do not
    // share a port or IPC name; port 40123 gives IpcName velkoran_test_40123.
    const QString security = root_.filePath(QStringLiteral("security3.fdb"));
    WriteFile(root_.filePath(QStringLiteral("firebird.conf")),
              QStringLiteral("RemoteServicePort = %1\n"
                             "RemoteBindAddress = 127.0.0.1\n"
                             "SecurityDatabase = %2\n"
                             "IpcName = velkoran_test_%1\n"
                             "UdfAccess = None\n")
                  .arg(port_)
                  .arg(security));
    QString aliases = QStringLiteral("security.db = %1\n").arg(security);
    for (const char* alias : kAliases) {
        aliases += QStringLiteral("%1 = %2\n").arg(alias, DatabaseFile(alias));
    }
    WriteFile(root_.filePath(QStringLiteral("databases.conf")), aliases);
}

// isql runs embedded inside the private root (to build the security database) or as a client of
// the private server.
void FirebirdTestServer::RunIsql(const QString& script, bool embedded) const {
    QProcess isql;
    if (embedded) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), root_.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), root_.filePath(QStringLiteral("lock")));
        isql.setProcessEnvironment(env);
    }
    // The -bail option stops isql at the first failing statement so a nonzero exit code reaches
    // the check below; closing the write channel ends its input so it can finish.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitStatus() != QProcess::NormalExit ||
        isql.exitCode() != 0) {
        throw std::runtime_error(("isql-fb failed: " + isql.readAllStandardError()).toStdString());
    }
}

// Polls every 20 ms and gives up once the server process has exited or 15 seconds have passed.
void FirebirdTestServer::WaitUntilListening() const {
    QElapsedTimer timer;
    timer.start();
    while (!Accepts(port_)) {
        if (server_.state() == QProcess::NotRunning || timer.elapsed() > 15000) {
            throw std::runtime_error("the Firebird server did not start");
        }
        QThread::msleep(20);
    }
}

void FirebirdTestServer::Start() {
    if (!root_.isValid()) {
        throw std::runtime_error("no temporary folder for the Firebird server");
    }
    WriteConfiguration();
    // The security database must exist before the server starts, so it is made embedded; the
    // SYSDBA password set here is the one the client-side CREATE DATABASE below uses.
    RunIsql(QStringLiteral("CREATE DATABASE '%1' USER SYSDBA;\n"
                           "CREATE USER SYSDBA PASSWORD 'quillfern';\nCOMMIT;\n")
                .arg(root_.filePath(QStringLiteral("security3.fdb"))),
            true);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root_.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root_.filePath(QStringLiteral("lock")));
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QStringLiteral("/usr/sbin/firebird"), {});
    if (!server_.waitForStarted(10000)) {
        throw std::runtime_error("cannot run /usr/sbin/firebird");
    }
    // The databases are created through the server, so the port must accept first.
    WaitUntilListening();
    QString script;
    for (const char* alias : kAliases) {
        script += QStringLiteral(
                      "CREATE DATABASE '%1:%2' USER 'SYSDBA' PASSWORD 'quillfern' "
                      "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\nCOMMIT;\n")
                      .arg(ServerSetting(), alias);
    }
    RunIsql(script, false);
}

void FirebirdTestServer::Stop() {
    // Returns when the server was never started or has already ended, so calling Stop again and
    // the destructor's call do nothing.
    if (server_.state() == QProcess::NotRunning) {
        return;
    }
    // The server sometimes lingers after SIGTERM once a login has failed; its files are
    // throw-away, so it gets a short grace period only.
    server_.terminate();
    if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

}  // namespace velkoran::testing
