/*
 * Integration tests of TSQLConnection against a Firebird database, either embedded in a temporary
 * data folder or reached through FirebirdTestServer. The same dataset sequence runs both ways and
 * must leave the same rows. Further tests cover password refusal, opening per use with
 * KeepConnection off, a missing database, background attaches, failing statements, read-committed
 * transactions and which handler gets SIGTERM once a connection has attached. Triplet is built
 * from the connection, a SELECT and a name, and its client dataset is used as cds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "framework/firebird_signals.h"
#include "framework/module_connection.h"
#include "framework/module_helpers.h"
#include "platform/end_signals.h"
#include "tests/integration/firebird/fixture.h"
#include "tests/support/firebird_test_server.h"

namespace velkoran {
namespace {

// The same path serves embedded use directly and, appended to ServerSetting(), server use.
const QString kDadosPath = QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd");

// One dataset's whole road: table, open, insert, edit, delete, apply, refresh.
QStringList ExerciseTriplet(TSQLConnection& connection) {
    // Each Post and Delete is applied at once through ApplyAndRefresh(-1), so the final SELECT
    // reads the database rather than a change log.
    connection.Execute("CREATE TABLE CORES (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
    connection.Execute("INSERT INTO CORES VALUES (1, 'AZUL')");
    Triplet cores{connection, "SELECT COD, NOME FROM CORES", "Cores"};
    cores.cds.AfterPost = ApplyAndRefresh(-1);
    cores.cds.AfterDelete = ApplyAndRefresh(-1);
    cores.cds.Open();
    cores.cds.Append();
    cores.cds.FieldByName("COD").SetAsInteger(2);
    cores.cds.FieldByName("NOME").SetAsString("JOANA D'ARC");
    cores.cds.Post();
    cores.cds.First();
    cores.cds.Edit();
    // First returns to row 1 after the refresh, so "AZUL" becomes "Orçam".
    cores.cds.FieldByName("NOME").SetAsString("Orçam");
    cores.cds.Post();
    cores.cds.Append();
    cores.cds.FieldByName("COD").SetAsInteger(3);
    cores.cds.Post();
    // Delete acts on the current record, the row 3 just posted, so only rows 1 and 2 remain.
    cores.cds.Delete();
    QStringList rows;
    TSQLQuery query(&connection);
    // OCTET_LENGTH counts bytes. "Orçam" giving 5 shows it is stored in the single-byte win1252
    // charset. The 11 of "JOANA D'ARC" shows the apostrophe is stored as one plain character.
    query.SetSQL("SELECT COD || '=' || NOME || '/' || OCTET_LENGTH(NOME) FROM CORES ORDER BY COD");
    query.Open();
    for (; !query.Eof(); query.Next()) {
        rows << query.Fields(0).AsString();
    }
    return rows;
}

const QStringList kExpected = {"1=Orçam/5", "2=JOANA D'ARC/11"};

TEST(Connection, TheSameDatasetWorksEmbedded) {
    testing::EmbeddedDataFolder folder;
    folder.Create("dados");
    TSQLConnection connection("SQLConnection1");
    connection.Params = TSQLConnection::InterbaseParams(kDadosPath, "win1252");
    EXPECT_EQ(ExerciseTriplet(connection), kExpected);
}

TEST(Connection, TheSameDatasetWorksOnTheServer) {
    testing::FirebirdTestServer server;
    server.Start();
    TSQLConnection connection("SQLConnection1");
    // The database path starts empty. PointModuleConnection points the connection at the server
    // using kDadosPath, and the test then expects the "dados" file to exist on the server side.
    connection.Params = TSQLConnection::InterbaseParams("", "win1252");
    PointModuleConnection(connection, "/nonexistent/", server.ServerSetting(), kDadosPath);
    EXPECT_EQ(ExerciseTriplet(connection), kExpected);
    EXPECT_TRUE(QFile::exists(server.DatabaseFile("dados")));
}

TEST(Connection, ServerRefusesAWrongPassword) {
    testing::FirebirdTestServer server;
    server.Start();
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(server.ServerSetting() + kDadosPath, "");
    // The wrong password throws, yet the same connection then opens with the right one, so a
    // failed Open leaves it usable.
    connection.SetParamValue("Password", "errada");
    EXPECT_THROW(connection.Open(), EDatabaseError);
    connection.SetParamValue("Password", "quillfern");
    connection.Open();
    EXPECT_TRUE(connection.Connected());
}

TEST(Connection, OpensWithTheFirstDatasetAndWithoutKeepConnectionClosesAfterEachUse) {
    testing::EmbeddedDataFolder folder;
    folder.Create("dados");
    TSQLConnection connection("SQLConnection1");
    connection.Params = TSQLConnection::InterbaseParams(kDadosPath, "");
    // With KeepConnection off, Execute, Open and ApplyUpdates each connect for their own use and
    // leave Connected false afterwards.
    connection.KeepConnection = false;
    connection.Execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    EXPECT_FALSE(connection.Connected());
    Triplet t{connection, "SELECT ID FROM T", "T"};
    t.cds.Open();
    EXPECT_FALSE(connection.Connected());
    t.cds.Append();
    t.cds.FieldByName("ID").SetAsInteger(1);
    t.cds.Post();
    // ApplyUpdates returns the number of errors, here 0.
    EXPECT_EQ(t.cds.ApplyUpdates(0), 0);
    EXPECT_FALSE(connection.Connected());
    t.cds.Refresh();
    EXPECT_EQ(t.cds.RecordCount(), 1);
}

TEST(Connection, AMissingDatabaseFailsAtTheFirstOpen) {
    // The data folder is not created, so the failure surfaces at the dataset's Open and the
    // dataset stays inactive.
    testing::EmbeddedDataFolder folder;
    TSQLConnection connection("SQLConnection1");
    connection.Params = TSQLConnection::InterbaseParams(kDadosPath, "");
    Triplet t{connection, "SELECT 1 FROM RDB$DATABASE", "T"};
    EXPECT_THROW(t.cds.Open(), EDatabaseError);
    EXPECT_FALSE(t.cds.Active());
}

// An attach made on another thread is the connection's own: the first use finds it open and
// runs AfterConnect then, on its own thread; one that failed is met again, with the same
// error, where the connection is first used.
TEST(Connection, AnAttachInTheBackgroundIsMetAtTheFirstUse) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        testing::EmbeddedDataFolder folder;
        if (present) {
            folder.Create("dados");
        }
        TSQLConnection connection("SQLConnection1");
        connection.Params = TSQLConnection::InterbaseParams(kDadosPath, "");
        std::vector<std::thread::id> connects;
        connection.AfterConnect = [&connects](TSQLConnection&) {
            connects.push_back(std::this_thread::get_id());
        };
        // OpenInBackground starts the attach elsewhere. The dataset's first Open is where its
        // result is met.
        connection.OpenInBackground();
        Triplet t{connection, "SELECT 1 FROM RDB$DATABASE", "T"};
        if (present) {
            t.cds.Open();
            t.cds.Close();
            // Opening twice must still run AfterConnect exactly once, on the test's own thread.
            t.cds.Open();
            EXPECT_TRUE(connection.Connected());
            EXPECT_EQ(connects, std::vector{std::this_thread::get_id()});
        } else {
            // A direct Open on a separate connection gives the reference message for the missing
            // database, which the background attach must reproduce word for word.
            TSQLConnection direct;
            direct.Params = connection.Params;
            QString directError;
            try {
                direct.Open();
            } catch (const EDatabaseError& error) {
                directError = error.Message();
            }
            try {
                t.cds.Open();
                ADD_FAILURE() << "opened a missing database";
            } catch (const EDatabaseError& error) {
                EXPECT_EQ(error.Message(), directError);
            }
            EXPECT_FALSE(connection.Connected());
            EXPECT_TRUE(connects.empty());
        }
    }
}

TEST(Connection, AFailingStatementIsReportedNotCommitted) {
    testing::EmbeddedDataFolder folder;
    folder.Create("dados");
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(kDadosPath, "");
    connection.Execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    // The duplicate CREATE throws, but the statements after it still run on the same connection.
    EXPECT_THROW(connection.Execute("CREATE TABLE T (ID INTEGER)"), EDatabaseError);
    TParams params;
    params.SetValue("ID", 1);
    // Execute returns the number of affected rows. The second insert of ID 1 breaks the primary
    // key.
    EXPECT_EQ(connection.Execute("INSERT INTO T VALUES (:ID)", params), 1);
    EXPECT_THROW(connection.Execute("INSERT INTO T VALUES (:ID)", params), EDatabaseError);
    EXPECT_EQ(connection.Execute("DELETE FROM T WHERE ID = :ID", params), 1);
}

TEST(Connection, TransactionsReadCommittedSoTheLastWriterWins) {
    testing::EmbeddedDataFolder folder;
    folder.Create("dados");
    TSQLConnection first;
    TSQLConnection second;
    for (TSQLConnection* connection : {&first, &second}) {
        connection->Params = TSQLConnection::InterbaseParams(kDadosPath, "");
    }
    first.Execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))");
    first.Execute("INSERT INTO T VALUES (1, 'ANA')");
    first.Execute("INSERT INTO T VALUES (2, 'BIA')");
    // Only first holds an explicit transaction. Each Execute on second stands on its own, so row 1
    // is already committed as 'OUTRA' before first updates it.
    first.StartTransaction();
    EXPECT_EQ(first.Execute("UPDATE T SET NOME = 'BETE' WHERE ID = 2"), 1);
    // Committed by another station after the transaction began: a snapshot would refuse it.
    EXPECT_EQ(second.Execute("UPDATE T SET NOME = 'OUTRA' WHERE ID = 1"), 1);
    EXPECT_EQ(first.Execute("UPDATE T SET NOME = 'ANITA' WHERE ID = 1"), 1);
    first.Commit();
    TSQLQuery query(&second);
    // LIST over the ID-ordered subquery joins the names with commas, giving "ANITA,BETE": first's
    // later write to row 1 replaced 'OUTRA'.
    query.SetSQL("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM T ORDER BY ID)");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString(), "ANITA,BETE");
}

// With a shutdown callback set, the client takes SIGTERM over at the process's first
// attachment; the program's own route must still get it, or the program depends on the
// client's shutdown thread being alive.
TEST(Connection, TheEndSignalsStayWithTheProgramOnceConnected) {
    std::atomic<bool> ended{false};
    std::atomic<bool> endedByTheClient{false};
    // The program's end handler and the client's shutdown callback each only set a flag, so the
    // test can see which one received the signal.
    RouteEndSignals([&ended] { ended = true; });
    RouteFirebirdShutdownSignals([&endedByTheClient] { endedByTheClient = true; });
    testing::EmbeddedDataFolder folder;
    folder.Create("dados");
    // Attached on a thread of its own first, then here: the first attachment of the process
    // takes the signals over on the attaching thread.
    for (const bool inBackground : {true, false}) {
        SCOPED_TRACE(inBackground);
        ended = false;
        TSQLConnection connection;
        connection.Params = TSQLConnection::InterbaseParams(kDadosPath, "");
        if (inBackground) {
            connection.OpenInBackground();
        } else {
            connection.Open();
        }
        EXPECT_TRUE(connection.Connected());
        // The handler may run on another thread, so the flag is polled every 10 ms for up to 10 s.
        std::raise(SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended);
        // The client's callback must never fire, in either attach mode.
        EXPECT_FALSE(endedByTheClient);
    }
}

}  // namespace
}  // namespace velkoran
