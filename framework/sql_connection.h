#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "framework/firebird_target.h"
#include "framework/firebird_transaction.h"
#include "framework/params.h"

class QTimer;

namespace velkoran {

// A connection to one of the system's Firebird databases, configured like its Windows
// counterpart: parameter lines ("DriverName=Interbase", "Database=...", "User_Name=sysdba",
// "Password=...", "ServerCharSet=...", "SQLDialect=3", ...), no login prompt, KeepConnection.
// The "Database" line keeps the text exactly as the system builds it; MapDatabaseText turns it
// into the embedded file or the server alias when the connection opens. It opens on the first
// dataset Open or statement, not when configured.
//
// The client library names (LibraryName, VendorLib, GetDriverFunc) are kept and reported; on
// Linux the linked Firebird client serves every connection. Text travels as UTF-8 between the
// client and the server, which stores it in WIN1252 columns.
class TSQLConnection {
  public:
    explicit TSQLConnection(const QString& name = {});
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    // The parameter lines every connection of the system carries, for the given "Database"
    // text and "ServerCharSet" value.
    static QStringList InterbaseParams(const QString& database, const QString& serverCharSet);

    // Folder of the embedded database files (<name>.fdb); shared by every connection.
    static void SetDataFolder(const QString& folder);
    static QString DataFolder();

    QString Name;            // component name, for messages
    QString ConnectionName;  // "VlkrDados", "VELKORAN", "IBConnection", "BkpPed"
    QString DriverName = QStringLiteral("Interbase");
    QString LibraryName = QStringLiteral("dbexpint.dll");
    QString GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    QString VendorLib = QStringLiteral("gds32.dll");
    bool LoginPrompt = false;
    bool KeepConnection = true;
    QStringList Params;
    // Runs after each successful connect, before the dataset or statement that opened it.
    std::function<void(TSQLConnection&)> AfterConnect;

    // Value of a parameter line ("DataBase" finds "Database=..."), empty when absent.
    QString ParamValue(const QString& name) const;
    void SetParamValue(const QString& name, const QString& value);

    FirebirdTarget Target() const;
    void Open();
    // Attaches on a thread of its own while the caller goes on with other work; the
    // connection's next use waits for that attach. One that fails leaves the connection closed:
    // Open then meets the failure, and reports it, where it would have.
    void OpenInBackground();
    void Close();
    bool Connected() const;

    // Runs one statement with bound parameters (":NAME") and returns the rows it inserted,
    // updated or deleted. Outside a transaction it runs in one of its own, committed at once.
    int Execute(const QString& sql, const TParams& params = {});
    // The same with "?" placeholders and the values in their order.
    int ExecuteValues(const QString& sql, const std::vector<QVariant>& values);

    // A read-committed transaction that waits on locks (5 seconds at most); statements run
    // through Execute join it until Commit or Rollback.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return transaction_ != nullptr; }
    // Until EndSharedTransaction, a dataset read, statement or applied update that finds no
    // transaction running starts one that the later ones join: with forced writes, every
    // transaction start writes the database's header page to disk. Nothing attaches before
    // that first use, so an attachment that fails does so where it did.
    // Sharing nests: the outermost end commits.
    void BeginSharedTransaction();
    // Commits the shared transaction, if one runs; a transaction the caller started is the
    // caller's to end.
    void EndSharedTransaction();
    // Commits what the shared transaction holds so far, if one runs; what follows starts
    // another.
    void CommitSharedSoFar();
    // Whether what runs now joins a transaction; the shared transaction starts here at its
    // first use.
    bool JoinTransaction();
    // Reads a SELECT inside the active transaction, seeing its uncommitted changes.
    FirebirdTransaction::TResult SelectInTransaction(const QString& sql, const TParams& params);
    // A statement with "?" placeholders prepared in the active transaction, for running many
    // times in it; it must not outlive the transaction.
    std::unique_ptr<FirebirdTransaction::Statement> PrepareInTransaction(const QString& sql);

    // The open Qt connection, opening it first when needed.
    QSqlDatabase Database();
    // Called by datasets when their work is done: without KeepConnection the connection
    // closes when no transaction is running. With an event loop on this thread it closes when
    // that loop is next idle, so the statements of one clerk's action share one attachment
    // and none is held while the clerk is idle.
    void ReleaseAfterUse();

  private:
    // The Qt connection set to this connection's target and user.
    QSqlDatabase PreparedDatabase() const;
    // The client's first attachment takes the end signals over; AfterConnect follows.
    void ConnectionMade();
    void AwaitBackgroundOpen() const;
    void ReleaseNow();

    QString qtName_;
    mutable std::future<bool> backgroundOpen_;
    // Attached in the background, and ConnectionMade still owed on this thread.
    mutable bool openedInBackground_ = false;
    std::unique_ptr<FirebirdTransaction> transaction_;
    int sharing_ = 0;
    // The running transaction is the shared one.
    bool sharedRunning_ = false;
    std::unique_ptr<QTimer> idleRelease_;
};

}  // namespace velkoran
