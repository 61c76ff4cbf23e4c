#pragma once

#include "data/seed/insert_statement.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Sets up the five databases from the schema catalog with the Firebird command-line tool,
// embedded (files in a folder) or on a Firebird server whose databases.conf names them.
namespace velkoran::dbtool {

inline constexpr char kUser[] = "SYSDBA";
inline constexpr char kPassword[] = "quillfern";

struct Place {
    QString server;  // "host" or "host/port"; empty: the embedded engine
    QString folder;  // the files of the embedded engine
};

// "<folder>/<name>.fdb" for the embedded engine, "<server>:<name>" (an alias) on a server.
QString DatabaseTarget(const Place& place, schema::Database database);

// Creates the database with its tables, procedures and those of the rows that belong to it.
// An embedded file that exists already, or a server database while keepExisting is false,
// is first removed. Throws std::runtime_error with the engine's words on failure.
void SetUpDatabase(const Place& place, schema::Database database,
                   const std::vector<schema::SeedRow>& rows);

// Whether the database exists (an embedded file, or a server database one can connect to).
bool DatabaseExists(const Place& place, schema::Database database);

// Removes the database; a database that does not exist is no failure.
void DropDatabase(const Place& place, schema::Database database);

// The databases.conf lines that give the five files of folder their alias names.
QString AliasLines(const QString& folder);

}  // namespace velkoran::dbtool
