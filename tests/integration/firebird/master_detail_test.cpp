/*
 * Checks a master-detail pair built from two triplets on the shared connection. Each scroll of the
 * client master reopens the order detail, with the current client name bound as the CLIENTE
 * parameter. The seeded names contain quotes, and one is shaped like a condition, so pasting a
 * name into the SQL text would show in the orders found. A second test appends an order under the
 * master and follows it to the table.
 */
#include "framework/module_helpers.h"
#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

class MasterDetail : public EmbeddedDatabaseTest {
  protected:
    MasterDetail() {
        Run({"CREATE TABLE CLIENTES (NOME VARCHAR(20) NOT NULL PRIMARY KEY)",
             "CREATE TABLE PEDIDOS (NUM INTEGER NOT NULL PRIMARY KEY, CLIENTE VARCHAR(20))",
             "INSERT INTO CLIENTES VALUES ('D''ÁVILA')",
             "INSERT INTO CLIENTES VALUES ('SANT''ANA')",
             "INSERT INTO CLIENTES VALUES ('X'' OR ''1''=''1')",
             "INSERT INTO PEDIDOS VALUES (1, 'D''ÁVILA')",
             "INSERT INTO PEDIDOS VALUES (2, 'SANT''ANA')",
             "INSERT INTO PEDIDOS VALUES (3, 'SANT''ANA')"});
        clientes.cds.SetIndexFieldNames("NOME");
        // The tests read orders right after Open without scrolling, so opening the master also
        // runs this handler for its first record.
        clientes.cds.AfterScroll = [this](TClientDataSet& master) {
            TParams params;
            params.SetValue("CLIENTE", master.FieldByName("NOME").Value());
            ReopenDetail(pedidos.cds, "SELECT NUM, CLIENTE FROM PEDIDOS WHERE CLIENTE = :CLIENTE",
                         params);
        };
    }

    // Walks the detail from First to Eof, which leaves its cursor past the last order.
    QList<int> Orders() {
        QList<int> numbers;
        for (pedidos.cds.First(); !pedidos.cds.Eof(); pedidos.cds.Next()) {
            numbers << pedidos.cds.FieldByName("NUM").AsInteger();
        }
        return numbers;
    }

    Triplet clientes{connection, "SELECT NOME FROM CLIENTES", "CLIENTES"};
    // Matches no row, so the detail only gets rows once the handler reopens it with the
    // parameterized SELECT.
    Triplet pedidos{connection, "SELECT NUM, CLIENTE FROM PEDIDOS WHERE 1 = 0", "PEDIDOS"};
};

TEST_F(MasterDetail, TheDetailFollowsTheMastersKeyBoundAsAParameter) {
    clientes.cds.Open();
    EXPECT_EQ(Orders(), QList<int>({1}));
    clientes.cds.Next();
    EXPECT_EQ(Orders(), QList<int>({2, 3}));
    clientes.cds.Next();
    // With the index on NOME, the third client is X' OR '1'='1. Bound as a value, it matches no
    // order; pasted into the WHERE, it would have matched every row.
    EXPECT_EQ(Orders(), QList<int>());
    ASSERT_TRUE(clientes.cds.Locate("NOME", {"SANT'ANA"}));
    EXPECT_EQ(Orders(), QList<int>({2, 3}));
}

TEST_F(MasterDetail, ADetailAddedUnderTheMasterIsAppliedWithItsKey) {
    // Sends the appended order to the table as soon as it is posted, which the Scalar read below
    // confirms.
    pedidos.cds.AfterPost = ApplyAndRefresh(0);
    clientes.cds.Open();
    clientes.cds.Next();
    pedidos.cds.Append();
    pedidos.cds.FieldByName("NUM").SetAsInteger(4);
    pedidos.cds.FieldByName("CLIENTE").SetValue(clientes.cds.FieldByName("NOME").Value());
    pedidos.cds.Post();
    EXPECT_EQ(Orders(), QList<int>({2, 3, 4}));
    EXPECT_EQ(Scalar("SELECT CLIENTE FROM PEDIDOS WHERE NUM = 4").toString(), "SANT'ANA");
}

}  // namespace
}  // namespace velkoran
