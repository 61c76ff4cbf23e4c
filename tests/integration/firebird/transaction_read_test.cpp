/*
 * Checks that a dataset reads the same data whether or not its connection has a transaction open.
 * The cases are a date parameter left unset, the type, size and value of every field, a refresh
 * that sees the transaction's own uncommitted changes, and fields rebuilt when the statement
 * changes. The fixture creates TIPOS with row 1 holding a value of every column type and row 2
 * holding only its key, so each type is also compared as null.
 */
#include "framework/module_helpers.h"
#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

class TransactionRead : public EmbeddedDatabaseTest {
  protected:
    TransactionRead() {
        Run(
            {"CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, P SMALLINT, G BIGINT, "
             "N NUMERIC(15,2), D DOUBLE PRECISION, DT DATE, H TIME, TS TIMESTAMP, "
             "V VARCHAR(12), B BLOB SUB_TYPE TEXT)",
             "INSERT INTO TIPOS VALUES (1, -3, 9000000000, 12.34, 0.125, '2024-03-05', "
             "'07:05:09.123', '2024-03-05 23:59:58', 'Orçam', 'Dispensação')",
             "INSERT INTO TIPOS (ID) VALUES (2)"});
    }
};

// A date parameter never set is bound as null inside a transaction, as the close binds the
// delivery date before one is chosen.
TEST_F(TransactionRead, ADateParameterNeverSetIsBoundAsNull) {
    TSQLDataSet dataSet(&connection);
    // With DT null the condition holds for every row, so both rows come back.
    dataSet.SetCommandText("SELECT ID FROM TIPOS WHERE CAST(:DT AS DATE) IS NULL ORDER BY ID");
    dataSet.Params.SetValue("DT", QDate());
    connection.StartTransaction();
    dataSet.Open();
    // The count is read after the rollback, so the rows fetched inside the transaction must stay
    // in the dataset once it ends.
    connection.Rollback();
    EXPECT_EQ(dataSet.RecordCount(), 2);
}

// Rows read inside a transaction come through the client library, outside it through Qt's
// driver: both give the same fields and values.
TEST_F(TransactionRead, BothReadingPathsGiveTheSameFieldsAndValues) {
    TSQLDataSet outside(&connection);
    outside.SetCommandText("SELECT * FROM TIPOS ORDER BY ID");
    outside.Open();
    TSQLDataSet inside(&connection);
    inside.SetCommandText("SELECT * FROM TIPOS ORDER BY ID");
    connection.StartTransaction();
    inside.Open();
    connection.Rollback();
    ASSERT_EQ(inside.FieldCount(), outside.FieldCount());
    ASSERT_EQ(inside.RecordCount(), 2);
    for (int i = 0; i < outside.FieldCount(); ++i) {
        SCOPED_TRACE(outside.Fields(i).FieldName().toStdString());
        EXPECT_EQ(inside.Fields(i).FieldName(), outside.Fields(i).FieldName());
        EXPECT_EQ(inside.Fields(i).DataType(), outside.Fields(i).DataType());
        EXPECT_EQ(inside.Fields(i).Size(), outside.Fields(i).Size());
    }
    // Both datasets read the same ordered rows, so they advance together and the loop ends on the
    // outside dataset's end.
    for (outside.First(), inside.First(); !outside.Eof(); outside.Next(), inside.Next()) {
        for (int i = 0; i < outside.FieldCount(); ++i) {
            SCOPED_TRACE(outside.Fields(i).FieldName().toStdString());
            EXPECT_EQ(inside.Fields(i).IsNull(), outside.Fields(i).IsNull());
            EXPECT_EQ(inside.Fields(i).AsString(), outside.Fields(i).AsString());
        }
    }
    inside.First();
    // Comparing the two paths alone would miss a value that both of them read wrongly, so row 1's
    // milliseconds and its accented blob text are also checked against the inserted values.
    EXPECT_EQ(inside.FieldByName("H").Value().toTime(), QTime(7, 5, 9, 123));
    EXPECT_EQ(inside.FieldByName("B").AsString(), "Dispensação");
}

TEST_F(TransactionRead, ARefreshInsideTheTransactionSeesItsOwnChanges) {
    Triplet tipos{connection, "SELECT ID, V FROM TIPOS", "TIPOS"};
    tipos.cds.AfterPost = ApplyAndRefresh(0);
    tipos.cds.Open();
    connection.StartTransaction();
    connection.Execute("DELETE FROM TIPOS WHERE ID = 2");
    tipos.cds.Append();
    tipos.cds.FieldByName("ID").SetAsInteger(3);
    tipos.cds.FieldByName("V").SetAsString("JOANA D'ARC");
    tipos.cds.Post();
    // A count of 2, row 1 and the new row 3 with row 2 deleted by the statement, shows the post
    // was applied and reread inside the same transaction.
    EXPECT_EQ(tipos.cds.RecordCount(), 2);
    EXPECT_TRUE(tipos.cds.Locate("V", {"JOANA D'ARC"}));
    connection.Rollback();
    // After the rollback, row 2 is back and row 3 is gone, so the apply belonged to the
    // rolled-back transaction.
    tipos.cds.Refresh();
    EXPECT_EQ(tipos.cds.RecordCount(), 2);
    EXPECT_FALSE(tipos.cds.Locate("ID", {3}));
}

// Reopened, a dataset reads its columns once per statement: another statement brings its own.
TEST_F(TransactionRead, ReopenedWithAnotherStatementTheFieldsFollowIt) {
    TSQLDataSet data(&connection);
    const auto fields = [&] {
        QStringList names;
        for (int i = 0; i < data.FieldCount(); ++i)
            names << data.Fields(i).FieldName() + ":" + QString::number(data.Fields(i).Size());
        return names.join(' ');
    };
    data.SetCommandText("SELECT ID, V FROM TIPOS");
    data.Open();
    // Size is 0 for the integer and numeric fields and the declared width of 12 for the VARCHAR.
    EXPECT_EQ(fields(), "ID:0 V:12");
    data.Close();
    data.Open();
    EXPECT_EQ(fields(), "ID:0 V:12");
    data.SetCommandText("SELECT V, N, ID FROM TIPOS WHERE ID = 1");
    data.Open();
    // The fields follow the new statement's columns and their order.
    EXPECT_EQ(fields(), "V:12 N:0 ID:0");
    EXPECT_EQ(data.FieldByName("V").AsString(), "Orçam");
}

}  // namespace
}  // namespace velkoran
