/*
 * Builds the ModuleTest fixture's databases and data modules. It also gives tests short-lived
 * connections of their own to count, change and list rows apart from the modules. CreateModules
 * sets up every database in the embedded folder with the seed rows and only then constructs the
 * five modules, so each module finds its schema in place. Count, Execute and Rows each open a
 * fresh TSQLConnection on one database and close it before returning.
 */
#include "tests/integration/data/module_fixture.h"

#include "framework/sql_connection.h"
#include "framework/sql_dataset.h"
#include "tools/dbtool/database_setup.h"

namespace velkoran::testing {

void ModuleTest::CreateModules(const std::vector<schema::SeedRow>& rows) {
    // All databases exist with their seed rows before any module is constructed.
    for (schema::Database database : schema::kAllDatabases)
        dbtool::SetUpDatabase({QString(), folder_.Path()}, database, rows);
    const DatabaseServers servers;
    // The modules are made in this fixed order and all get the same DatabaseServers value.
    dm5_ = std::make_unique<TDM5>(servers);
    dm4_ = std::make_unique<TDM4>(servers);
    dm_ = std::make_unique<TDM>(servers);
    dm2_ = std::make_unique<TDM2>(servers);
    dm3_ = std::make_unique<TDM3>(servers);
}

namespace {

// The local database's text is a plain path. Each other database's text starts with a colon before
// the drive and has the database name as its folder, giving :C:\velkoran\X\velkoran.bd for a name
// X.
QString DataBaseText(schema::Database database) {
    const QString name = schema::DatabaseName(database);
    return database == schema::kLocal ? QStringLiteral("c:\\velkoran\\dados\\velkoran.bd")
                                      : ":C:\\velkoran\\" + name + "\\velkoran.bd";
}

}  // namespace

int ModuleTest::Count(schema::Database database, const QString& sql) {
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(DataBaseText(database), "win1252");
    TSQLQuery query(&connection);
    query.SetSQL(sql);
    query.Open();
    // Only the first column of the first row is read, so the statement should give one integer
    // column such as count(*).
    const int count = query.Fields(0).AsInteger();
    query.Close();
    connection.Close();
    return count;
}

void ModuleTest::Execute(schema::Database database, const QString& sql) {
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(DataBaseText(database), "win1252");
    connection.Execute(sql);
    connection.Close();
}

QStringList ModuleTest::Rows(schema::Database database, const QString& sql) {
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(DataBaseText(database), "win1252");
    TSQLQuery query(&connection);
    query.SetSQL(sql);
    query.Open();
    QStringList rows;
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList columns;
        for (int i = 0; i < query.FieldCount(); ++i)
            columns << query.Fields(i).AsString();
        // Each row becomes one string. A SELECT with no rows gives an empty list.
        rows << columns.join(' ');
    }
    query.Close();
    connection.Close();
    return rows;
}

}  // namespace velkoran::testing
