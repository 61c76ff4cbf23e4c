#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "framework/firebird_target.h"
#include "framework/params.h"

namespace velkoran {

// A connection to one of the system's Firebird databases, configured like its Windows
// counterpart: parameter lines ("DriverName=Interbase", "Database=...", "User_Name=sysdba",
// "Password=...", "ServerCharSet=...", "SQLDialect=3", ...), no login prompt, KeepConnection.
// The "Database" line keeps the text exactly as the system builds it; MapDatabaseText turns it
// into the embedded file or the server alias when the connection opens. It opens on the first
// dataset Open or statement, not when configured.
//
// The client library names (LibraryName, VendorLib, GetDriverFunc) are kept and reported; on
// Linux the linked Firebird client serves every connection. Text travels as Unicode between the
// driver and the server, which stores it in WIN1252 columns.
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

    // Value of a parameter line ("DataBase" finds "Database=..."), empty when absent.
    QString ParamValue(const QString& name) const;
    void SetParamValue(const QString& name, const QString& value);

    FirebirdTarget Target() const;
    void Open();
    void Close();
    bool Connected() const;

    // Runs one statement with bound parameters and returns the rows it affected.
    int Execute(const QString& sql, const TParams& params = {});

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // The open Qt connection, opening it first when needed.
    QSqlDatabase Database();
    // Called by datasets when their work is done: without KeepConnection the connection
    // closes when no transaction is running.
    void ReleaseAfterUse();

  private:
    QString qtName_;
    bool inTransaction_ = false;
};

}  // namespace velkoran
