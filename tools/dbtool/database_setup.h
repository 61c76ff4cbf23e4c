#pragma once

#include "data/seed/insert_statement.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Sets up the five databases from the schema catalog with the Firebird command-line tool,
// embedded (files in a folder) or on a Firebird server.
namespace velkoran::dbtool {

inline constexpr char kUser[] = "SYSDBA";
inline constexpr char kPassword[] = "quillfern";

struct Place {
    QString server;  // empty: the embedded engine
    QString folder;  // where the database files lie (on the server's machine)
};

// "<folder>/<name>.fdb", with "<server>:" in front when there is a server.
QString DatabaseTarget(const Place& place, schema::Database database);

// The whole isql script, in Windows-1252: create the database, its tables and procedures,
// and put in those of the rows that belong to it.
QByteArray SetupScript(schema::Database database, const QString& target,
                       const std::vector<schema::SeedRow>& rows);

// Runs a script through isql; false with the tool's output in error when it fails.
bool RunScript(const QByteArray& script, QString* error);

// The databases.conf lines that give the five files their alias names on a server.
QString AliasLines(const QString& folder);

}  // namespace velkoran::dbtool
