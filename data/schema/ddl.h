#pragma once

#include "data/schema/catalog.h"

// Firebird 3 statements (dialect 3, WIN1252) that set up a database from the catalog.
namespace velkoran::schema {

// "VARCHAR(40)", "NUMERIC(15,2)", "DOUBLE PRECISION", "BLOB SUB_TYPE TEXT", ...
QString SqlType(const Column& column);

QString CreateTableStatement(const Table& table, Database database);

// Every table and stored procedure of one database, in catalog order.
QStringList SchemaStatements(Database database);

// The statement that creates an empty database at target (a file or "server:alias").
QString CreateDatabaseStatement(const QString& target, const QString& user,
                                const QString& password);

}  // namespace velkoran::schema
