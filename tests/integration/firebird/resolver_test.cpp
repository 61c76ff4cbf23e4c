/*
 * Exercises how a client dataset's edits, appends and deletes reach the CLI table through its
 * provider. Changes stay pending until ApplyUpdates, which returns how many changes failed; its
 * argument sets what a failure does, where 0 stops the batch and -1 goes on. The tests check how
 * each change finds its row: by key, by IS NULL for a null key part, or by all original values
 * when there is no key. They also cover what happens when no row or two rows match, which handler
 * hears each failure, and what stays pending.
 */
#include "framework/module_helpers.h"
#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

class Resolver : public EmbeddedDatabaseTest {
  protected:
    Resolver() {
        Run(
            {"CREATE TABLE CLI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
             "FONE VARCHAR(10), LIMITE DOUBLE PRECISION NOT NULL)",
             "INSERT INTO CLI VALUES (1, 'ANA', '111', 10)",
             "INSERT INTO CLI VALUES (2, 'BIA', '222', 20)",
             "INSERT INTO CLI VALUES (3, 'CAIO', '333', 30)"});
    }

    // LIST joins the names in ID order with commas, giving "ANA,BIA,CAIO" for the seeded rows.
    QString Names() {
        TSQLQuery query(&connection);
        query.SetSQL("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM CLI ORDER BY ID)");
        query.Open();
        return query.Fields(0).AsString();
    }

    // On a failed Locate, ASSERT_TRUE leaves only this helper; the calling test records the
    // failure and keeps running.
    void SetName(TClientDataSet& cds, int id, const QString& name) {
        ASSERT_TRUE(cds.Locate("ID", {id}));
        cds.Edit();
        cds.FieldByName("NOME").SetAsString(name);
        cds.Post();
    }

    Triplet cli{connection, "SELECT ID, NOME, FONE, LIMITE FROM CLI", "CLI"};
};

TEST_F(Resolver, UpdateIsLocatedByKeyAndWritesOnlyTheChangedColumns) {
    cli.cds.Open();
    // Another station changes the same row meanwhile: the last writer wins column by column.
    connection.Execute("UPDATE CLI SET FONE = '999' WHERE ID = 2");
    // The local record still holds FONE 222, so "BEATRIZ/999" shows the UPDATE matched ID 2 alone
    // and set only NOME.
    SetName(cli.cds, 2, "BEATRIZ");
    // Zero failed changes, and ChangeCount 0 below shows the change left the log.
    EXPECT_EQ(cli.cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT NOME || '/' || FONE FROM CLI WHERE ID = 2").toString(), "BEATRIZ/999");
    EXPECT_EQ(cli.cds.ChangeCount(), 0);
}

// A record posted with the values it had writes nothing and starts no transaction: the next
// transaction is the one that reads its number.
TEST_F(Resolver, APostThatChangesNothingStartsNoTransaction) {
    cli.cds.Open();
    // BIA is the value row 2 already has, so the post leaves the record as it was loaded.
    SetName(cli.cds, 2, "BIA");
    const int before = Scalar("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").toInt();
    EXPECT_EQ(cli.cds.ApplyUpdates(0), 0);
    // Had the apply started a transaction of its own, that transaction would have taken before +
    // 1, and this read would see before + 2.
    EXPECT_EQ(Scalar("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").toInt(), before + 1);
    EXPECT_EQ(cli.cds.ChangeCount(), 0);
    EXPECT_EQ(Names(), "ANA,BIA,CAIO");
}

TEST_F(Resolver, DeleteIsLocatedByKey) {
    cli.cds.Open();
    // The server changes row 1's NOME after the load, yet the delete still removes the row, so the
    // DELETE matched on ID and not on the old NOME.
    connection.Execute("UPDATE CLI SET NOME = 'OUTRO' WHERE ID = 1");
    // After Open the cursor is on the first record, ID 1.
    cli.cds.Delete();
    EXPECT_EQ(cli.cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Names(), "BIA,CAIO");
}

TEST_F(Resolver, ARowGoneOnTheServerIsAReconcileErrorAndStaysPending) {
    cli.cds.Open();
    connection.Execute("DELETE FROM CLI WHERE ID = 3");
    SetName(cli.cds, 3, "CAETANO");
    QString message;
    // Starts as a kind the handler should not report, so the check below proves the handler set
    // it.
    TUpdateKind kind = TUpdateKind::ukInsert;
    cli.cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind k,
                                   TReconcileAction&) {
        message = e.Message();
        kind = k;
    };
    EXPECT_EQ(cli.cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(message, "Record not found or changed by another user");
    EXPECT_EQ(kind, TUpdateKind::ukModify);
    EXPECT_EQ(cli.cds.ChangeCount(), 1);
    // Refresh is refused while the failed change is still pending.
    EXPECT_THROW(cli.cds.Refresh(), EDatabaseError);
}

TEST_F(Resolver, MaxErrorsZeroKeepsNothingWhileMinusOneKeepsTheGoodChanges) {
    struct Case {
        int maxErrors;
        QString names;
        int pending;
    };
    // The changes go in as ANA1, CAIO3 and the delete of ID 2, and CAIO3 fails because its row is
    // deleted below. With -1 the batch goes on: ANA1 and the delete are written, leaving "ANA1"
    // and only CAIO3 pending. With 0, all three changes stay pending and the table keeps ANA and
    // BIA.
    for (const Case& item : {Case{0, "ANA,BIA", 3}, Case{-1, "ANA1", 1}}) {
        SCOPED_TRACE(item.maxErrors);
        // Each pass rebuilds the rows, because the previous pass changed them and deleted ID 3.
        Run({"DELETE FROM CLI", "INSERT INTO CLI VALUES (1, 'ANA', '1', 1)",
             "INSERT INTO CLI VALUES (2, 'BIA', '2', 2)",
             "INSERT INTO CLI VALUES (3, 'CAIO', '3', 3)"});
        // A new triplet for each pass, so no change log carries over between cases.
        Triplet t{connection, "SELECT ID, NOME, FONE, LIMITE FROM CLI", "CLI"};
        t.cds.Open();
        SetName(t.cds, 1, "ANA1");
        SetName(t.cds, 3, "CAIO3");
        ASSERT_TRUE(t.cds.Locate("ID", {2}));
        t.cds.Delete();
        connection.Execute("DELETE FROM CLI WHERE ID = 3");
        int reported = 0;
        t.cds.OnReconcileError = [&](TClientDataSet&, EReconcileError&, TUpdateKind,
                                     TReconcileAction&) { ++reported; };
        // Change 2 (CAIO3) fails; with 0 the batch stops there and keeps nothing.
        EXPECT_EQ(t.cds.ApplyUpdates(item.maxErrors), 1);
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(Names(), item.names);
        EXPECT_EQ(t.cds.ChangeCount(), item.pending);
    }
}

TEST_F(Resolver, ANullKeyIsComparedWithIsNull) {
    Run({"CREATE TABLE LOTE (PRODUTO INTEGER, LOTE VARCHAR(10), SALDO INTEGER)",
         "INSERT INTO LOTE VALUES (7, NULL, 5)", "INSERT INTO LOTE VALUES (7, 'A1', 5)"});
    Triplet lote{connection, "SELECT PRODUTO, LOTE, SALDO FROM LOTE", "EstLote"};
    // PRODUTO and LOTE together form the key here, since LOTE has no primary key of its own.
    lote.sql.AddField({"PRODUTO", TFieldType::ftInteger, 0, pfInUpdate | pfInWhere | pfInKey});
    lote.sql.AddField({"LOTE", TFieldType::ftString, 10, pfInUpdate | pfInWhere | pfInKey});
    lote.sql.AddField({"SALDO", TFieldType::ftInteger});
    lote.cds.Open();
    // The first record's key is (7, NULL), so its UPDATE must test LOTE IS NULL; LOTE = NULL would
    // match no row.
    ASSERT_TRUE(lote.cds.FieldByName("LOTE").IsNull());
    lote.cds.Edit();
    lote.cds.FieldByName("SALDO").SetAsInteger(4);
    lote.cds.Post();
    lote.cds.Next();
    lote.cds.Delete();
    EXPECT_EQ(lote.cds.ApplyUpdates(0), 0);
    // "1/4" means one row is left: the (7, NULL) row with SALDO 4. The (7, 'A1') row was deleted
    // by its key.
    EXPECT_EQ(Scalar("SELECT COUNT(*) || '/' || SUM(SALDO) FROM LOTE").toString(), "1/4");
}

TEST_F(Resolver, TwoRowsTouchedIsAReconcileErrorAndIsUndone) {
    Run({"CREATE TABLE DUP (COD INTEGER, NOME VARCHAR(10))", "INSERT INTO DUP VALUES (1, 'A')",
         "INSERT INTO DUP VALUES (1, 'B')", "INSERT INTO DUP VALUES (2, 'C')"});
    Triplet dup{connection, "SELECT COD, NOME FROM DUP", "DUP"};
    // COD alone is the key, although COD 1 appears in two rows.
    dup.sql.AddField({"COD", TFieldType::ftInteger, 0, pfInUpdate | pfInWhere | pfInKey});
    dup.sql.AddField({"NOME", TFieldType::ftString, 10});
    dup.cds.Open();
    dup.cds.Edit();
    dup.cds.FieldByName("NOME").SetAsString("X");
    dup.cds.Post();
    dup.cds.Last();
    dup.cds.Edit();
    dup.cds.FieldByName("NOME").SetAsString("Z");
    dup.cds.Post();
    QString message;
    dup.cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind,
                                   TReconcileAction&) { message = e.Message(); };
    // The first change (COD 1 set to X) matches both COD 1 rows and fails. The second (COD 2, C to
    // Z) matches one row and is written.
    EXPECT_EQ(dup.cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(message, "Update affected more than one record.");
    // Both COD 1 rows keep A and B, so the failed update was undone rather than left on two rows.
    EXPECT_EQ(Scalar("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM DUP ORDER BY NOME)").toString(),
              "A,B,Z");
}

TEST_F(Resolver, AKeylessTableChangesOneRowByAllItsOriginalValues) {
    Run({"CREATE TABLE CORES (NOME VARCHAR(10), TOM INTEGER)",
         "INSERT INTO CORES VALUES ('AZUL', 1)", "INSERT INTO CORES VALUES ('AZUL', 1)",
         "INSERT INTO CORES VALUES ('AZUL', 2)"});
    // No fields are declared and CORES has no key, so each change finds its row by every original
    // column value.
    Triplet cores{connection, "SELECT NOME, TOM FROM CORES", "Cores"};
    cores.cds.Open();
    cores.cds.Edit();
    cores.cds.FieldByName("NOME").SetAsString("VERDE");
    cores.cds.Post();
    cores.cds.Last();
    cores.cds.Delete();
    // Two rows hold AZUL, 1, yet "AZUL1,VERDE1" shows that only one became VERDE, while the AZUL,
    // 2 row was deleted.
    EXPECT_EQ(cores.cds.ApplyUpdates(0), 0);
    EXPECT_EQ(
        Scalar("SELECT LIST(NOME || TOM, ',') FROM (SELECT * FROM CORES ORDER BY NOME)").toString(),
        "AZUL1,VERDE1");
}

TEST_F(Resolver, PostErrorsAndReconcileErrorsGoToTheirOwnHandlers) {
    QStringList calls;
    cli.cds.OnPostError = [&](TClientDataSet&, EDatabaseError& e, TDataAction&) {
        calls << "post: " + e.Message();
    };
    cli.cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind,
                                   TReconcileAction&) { calls << "reconcile: " + e.ClassName(); };
    cli.cds.Open();
    // Marking ID as required makes the client refuse a post without it before anything reaches the
    // server.
    cli.cds.FieldByName("ID").SetRequired(true);
    cli.cds.Append();
    // The post-error handler hears the failure first, and Post still raises.
    EXPECT_THROW(cli.cds.Post(), EDatabaseError);  // no ID: refused locally
    cli.cds.FieldByName("ID").SetAsInteger(4);
    cli.cds.Post();  // LIMITE is NOT NULL on the server only
    // The record without LIMITE is accepted locally and fails only when applied, so it reaches the
    // reconcile handler instead.
    EXPECT_EQ(cli.cds.ApplyUpdates(0), 1);
    EXPECT_EQ(calls, QStringList({"post: CLI: Field 'ID' must have a value",
                                  "reconcile: EReconcileError"}));
}

TEST_F(Resolver, WithoutAReconcileHandlerTheFailureIsRaised) {
    cli.cds.Open();
    connection.Execute("DELETE FROM CLI WHERE ID = 1");
    cli.cds.Delete();
    // With no reconcile handler, the failure comes out of ApplyUpdates as an exception, and the
    // change stays pending.
    EXPECT_THROW(cli.cds.ApplyUpdates(-1), EReconcileError);
    EXPECT_EQ(cli.cds.ChangeCount(), 1);
}

TEST_F(Resolver, ReconcileCancelDropsTheFailedChange) {
    cli.cds.Open();
    connection.Execute("DELETE FROM CLI WHERE ID = 1");
    cli.cds.Delete();
    cli.cds.OnReconcileError = [](TClientDataSet&, EReconcileError&, TUpdateKind,
                                  TReconcileAction& action) {
        // raCancel drops the failed delete from the change log and brings the record back locally.
        // That gives three records, even though row 1 is gone on the server.
        action = TReconcileAction::raCancel;
    };
    EXPECT_EQ(cli.cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(cli.cds.ChangeCount(), 0);
    EXPECT_EQ(cli.cds.RecordCount(), 3);
}

TEST_F(Resolver, ApplyAndRefreshKeepsTheCursorOnTheSameKey) {
    cli.cds.SetIndexFieldNames("NOME");
    // Each post applies at once and reloads the data, so the row inserted on the server appears
    // after the first post.
    cli.cds.AfterPost = ApplyAndRefresh(-1);
    cli.cds.Open();
    connection.Execute("INSERT INTO CLI VALUES (4, 'AARAO', '4', 4)");
    int scrolls = 0;
    cli.cds.AfterScroll = [&](TClientDataSet&) { ++scrolls; };
    SetName(cli.cds, 2, "ZULEICA");
    // Reset after SetName, whose Locate moves the cursor from ANA to ID 2.
    scrolls = 0;
    cli.cds.Edit();
    cli.cds.FieldByName("FONE").SetAsString("5");
    cli.cds.Post();
    // The refresh after this post puts the cursor back on ID 2 without firing AfterScroll.
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(cli.cds.RecordCount(), 4);
    EXPECT_EQ(cli.cds.FieldByName("ID").AsInteger(), 2);
    // Sorted by NOME, the rows are AARAO, ANA, CAIO and ZULEICA, so ID 2 is fourth.
    EXPECT_EQ(cli.cds.RecNo(), 4);
    EXPECT_EQ(Scalar("SELECT FONE FROM CLI WHERE ID = 2").toString(), "5");
}

// A walk that posts as it goes still finds its way back: a record read again under its key
// keeps its bookmark; a record gone takes its bookmark with it.
TEST_F(Resolver, ARefreshKeepsTheBookmarksOfTheRecordsStillThere) {
    cli.cds.AfterPost = ApplyAndRefresh(-1);
    cli.cds.Open();
    cli.cds.First();
    const TBookmark first = cli.cds.GetBookmark();
    cli.cds.Last();
    const TBookmark last = cli.cds.GetBookmark();
    // Row 3 is deleted on the server, and the refresh after SetName's post then drops its record.
    connection.Execute("DELETE FROM CLI WHERE ID = 3");
    SetName(cli.cds, 2, "BIA2");

    ASSERT_TRUE(cli.cds.BookmarkValid(first));
    EXPECT_FALSE(cli.cds.BookmarkValid(last));
    cli.cds.GotoBookmark(first);
    EXPECT_EQ(cli.cds.FieldByName("ID").AsInteger(), 1);
}

TEST_F(Resolver, InsideTheCallersTransactionTheBatchWaitsForItsCommit) {
    cli.cds.Open();
    SetName(cli.cds, 1, "ANA1");
    connection.StartTransaction();
    connection.Execute("DELETE FROM CLI WHERE ID = 3");
    // The apply joins the caller's transaction, so the rollback below undoes ANA1 together with
    // the delete.
    EXPECT_EQ(cli.cds.ApplyUpdates(0), 0);
    connection.Rollback();
    EXPECT_EQ(Names(), "ANA,BIA,CAIO");
    SetName(cli.cds, 2, "BIA2");
    connection.StartTransaction();
    connection.Execute("DELETE FROM CLI WHERE ID = 3");
    // This apply writes BIA2 but not ANA1 again, because the first apply cleared that change even
    // though its transaction was rolled back. So the names end as "ANA,BIA2".
    EXPECT_EQ(cli.cds.ApplyUpdates(0), 0);
    connection.Commit();
    EXPECT_EQ(Names(), "ANA,BIA2");
}

TEST_F(Resolver, FieldsMadeFromTheResultSurviveCloseAndOpen) {
    cli.cds.Open();
    TField& limite = cli.cds.FieldByName("LIMITE");
    // The format is set on the field object made at the first Open, and the same object comes back
    // after Close and Open.
    limite.DisplayFormat = "0.00";
    cli.cds.Close();
    cli.cds.Open();
    EXPECT_EQ(&cli.cds.FieldByName("LIMITE"), &limite);
    EXPECT_EQ(limite.DisplayText(), "10,00");
    EXPECT_TRUE(limite.ProviderFlags() & pfInUpdate);
    // Provider flags come from the result: LIMITE may be updated, and ID, the primary key, is
    // flagged as the key.
    EXPECT_TRUE(cli.cds.FieldByName("ID").ProviderFlags() & pfInKey);
}

TEST_F(Resolver, AClientSendsItsOwnSelectOnlyWhenTheProviderAllowsIt) {
    cli.cds.CommandText = "SELECT ID, NOME, FONE, LIMITE FROM CLI WHERE ID > 1";
    // By default the provider refuses a SELECT sent by the client, and the dataset stays closed.
    EXPECT_THROW(cli.cds.Open(), EDatabaseError);
    EXPECT_FALSE(cli.cds.Active());
    cli.provider.Options = poAllowCommandText;
    cli.cds.Open();
    // WHERE ID > 1 leaves BIA and CAIO.
    EXPECT_EQ(cli.cds.RecordCount(), 2);
}

}  // namespace
}  // namespace velkoran
