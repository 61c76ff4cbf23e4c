#include <QRandomGenerator>

#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

// A provider that also locates a row by the values its changed fields had when read.
class WhereChanged : public EmbeddedDatabaseTest {
  protected:
    WhereChanged() {
        Run(
            {"CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, QDE NUMERIC(15, 8), "
             "VALTOT NUMERIC(15, 8), PRECO NUMERIC(15, 2))"});
        item.provider.WhereChanged = true;
    }

    Triplet item{connection, "SELECT ID, QDE, VALTOT, PRECO FROM ITEM", "ITEM"};
};

// Whatever a scaled number holds, the row read is found again by it: also above 2^52 units of
// its scale (48999995.10000001 in eight decimals), where the engine would turn the double read
// back into the neighbouring number.
TEST_F(WhereChanged, EveryStoredNumberFindsItsRowAgain) {
    QRandomGenerator random(20261214);
    QStringList rows{"INSERT INTO ITEM VALUES (1, 9999999, 48999995.10000001, 97999990.2)"};
    for (int id = 2; id <= 300; ++id) {
        // Raw values of every length up to the largest an int64 of eight decimals holds.
        const qint64 raw = random.bounded(Q_INT64_C(1) << random.bounded(1, 62));
        const QString number = QStringLiteral("%1.%2")
                                   .arg(raw / 100000000)
                                   .arg(raw % 100000000, 8, 10, QLatin1Char('0'));
        rows << QStringLiteral("INSERT INTO ITEM VALUES (%1, %2, %2, %3.%4)")
                    .arg(id)
                    .arg(number)
                    .arg(raw / 100 % Q_INT64_C(10000000000000))
                    .arg(raw % 100, 2, 10, QLatin1Char('0'));
    }
    Run(rows);
    item.cds.Open();
    for (item.cds.First(); !item.cds.Eof(); item.cds.Next()) {
        item.cds.Edit();
        for (const char* column : {"QDE", "VALTOT", "PRECO"})
            item.cds.FieldByName(column).SetAsFloat(2.5);
        item.cds.Post();
    }
    EXPECT_EQ(item.cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEM WHERE QDE = 2.5 AND VALTOT = 2.5 AND PRECO = 2.5")
                  .toInt(),
              300);
}

// A row another program changed since it was read is not written over.
TEST_F(WhereChanged, ARowChangedMeanwhileIsNotWrittenOver) {
    Run({"INSERT INTO ITEM VALUES (1, 9999999, 48999995.10000001, 97999990.2)"});
    item.cds.Open();
    connection.Execute("UPDATE ITEM SET VALTOT = 48999995.10000002 WHERE ID = 1");
    item.cds.Edit();
    item.cds.FieldByName("VALTOT").SetAsFloat(2.5);
    item.cds.Post();
    EXPECT_THROW(item.cds.ApplyUpdates(-1), EReconcileError);
    EXPECT_EQ(Scalar("SELECT VALTOT || '' FROM ITEM").toString(), "48999995.10000002");
}

}  // namespace
}  // namespace velkoran
