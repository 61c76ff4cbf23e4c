#include <gtest/gtest.h>

#include <QSqlQuery>

#include "framework/db_errors.h"
#include "framework/sql_connection.h"
#include "tests/support/embedded_data_folder.h"
#include "tests/support/firebird_test_server.h"

namespace velkoran {
namespace {

const QString kDadosPath = QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd");

void CheckRoundTrip(TSQLConnection& connection) {
    connection.Execute(
        QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    TParams params;
    params.SetValue(QStringLiteral("ID"), 1);
    params.SetValue(QStringLiteral("NOME"), QStringLiteral("Orçam"));
    EXPECT_EQ(
        connection.Execute(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)"), params),
        1);
    QSqlQuery query(connection.Database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT NOME, OCTET_LENGTH(NOME) FROM T")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Orçam"));
    EXPECT_EQ(query.value(1).toInt(), 5);
}

TEST(Connection, EmbeddedOpensTheFileUnderTheDataFolder) {
    testing::EmbeddedDataFolder folder;
    folder.Create(QStringLiteral("dados"));
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(kDadosPath, QStringLiteral("win1252"));
    EXPECT_FALSE(connection.Connected());
    CheckRoundTrip(connection);
}

TEST(Connection, ServerAliasOnThePrivateServer) {
    testing::FirebirdTestServer server;
    server.Start();
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(server.ServerSetting() + kDadosPath,
                                                        QStringLiteral("win1252"));
    CheckRoundTrip(connection);
}

}  // namespace
}  // namespace velkoran
