/*
 * Gives the Firebird integration tests a fresh embedded database for each test and a way to reach
 * it through the program's dataset chain. Each test object creates the dados folder and points its
 * connection at the database. Run seeds the database with statements, and Scalar reads one value
 * back. Triplet chains a SQL dataset, a provider over it and a client dataset over the provider.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "framework/client_dataset.h"
#include "framework/provider.h"
#include "framework/sql_connection.h"
#include "framework/sql_dataset.h"
#include "tests/support/embedded_data_folder.h"
#include "tests/support/qt_printers.h"

namespace velkoran {

// A dataset triplet over one SELECT.
struct Triplet {
    Triplet(TSQLConnection& connection, const QString& select, const QString& name)
        : sql(&connection, QStringLiteral("SQLDS_") + name),
          provider(&sql, QStringLiteral("DSP_") + name),
          cds(name, &provider) {
        sql.SetCommandText(select);
    }
    // Members are built in declaration order, so sql must come before provider, and provider
    // before cds, because each takes the address of the one above it.
    TSQLDataSet sql;
    TDataSetProvider provider;
    TClientDataSet cds;
};

// An embedded "dados" database in a temporary folder, reached through the designed text.
class EmbeddedDatabaseTest : public ::testing::Test {
  protected:
    EmbeddedDatabaseTest() {
        folder.Create(QStringLiteral("dados"));
        connection.Params = TSQLConnection::InterbaseParams(
            QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd"), QStringLiteral("win1252"));
    }

    // Statements run one at a time, in order, and an exception from Execute skips the rest.
    void Run(const QStringList& statements) {
        for (const QString& statement : statements) {
            connection.Execute(statement);
        }
    }

    // Opens its own query on the shared connection and returns the first column of the row that
    // the query opens on.
    QVariant Scalar(const QString& select) {
        TSQLQuery query(&connection);
        query.SetSQL(select);
        query.Open();
        return query.Fields(0).Value();
    }

    // Members are destroyed in reverse order, so the connection is torn down before the folder
    // created here.
    testing::EmbeddedDataFolder folder;
    TSQLConnection connection{QStringLiteral("SQLConnection1")};
};

}  // namespace velkoran
