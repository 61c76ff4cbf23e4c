#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "tests/support/spawned_peer.h"

namespace velkoran::testing {

// A private Firebird server on 127.0.0.1 for tests that need a real server: its own root folder
// in a temporary directory (firebird.conf with a RemoteServicePort held for it, databases.conf with
// the aliases dados, interfac, bkpped, local and tutorial, its own security database where SYSDBA's
// password is "quillfern", its own lock folder). The system-wide service is never touched.
//
//   FirebirdTestServer server;
//   server.Start();                      // creates the five databases, empty, WIN1252
//   connection.Params = TSQLConnection::InterbaseParams(
//       server.ServerSetting() + ":C:\\velkoran\\dados\\velkoran.bd", "win1252");
//
// The destructor stops the server and removes the folder.
class FirebirdTestServer {
  public:
    FirebirdTestServer();
    ~FirebirdTestServer();
    FirebirdTestServer(const FirebirdTestServer&) = delete;
    FirebirdTestServer& operator=(const FirebirdTestServer&) = delete;

    // Throws std::runtime_error with the reason when the server does not come up.
    void Start();
    void Stop();

    int Port() const { return port_; }
    // The server's process, for a test that makes it stop answering (SIGSTOP) and go on again.
    qint64 ProcessId() const { return server_.processId(); }
    // The server setting a connection's "DataBase" text starts with: "127.0.0.1/<port>".
    QString ServerSetting() const;
    // The file behind an alias.
    QString DatabaseFile(const QString& alias) const;

  private:
    void WriteConfiguration() const;
    void RunIsql(const QString& script, bool embedded) const;
    void WaitUntilListening() const;

    QTemporaryDir root_;
    velkoran::test::ReservedLoopbackPort reservation_;  // bound while the server lives
    int port_ = 0;
    QProcess server_;
};

}  // namespace velkoran::testing
