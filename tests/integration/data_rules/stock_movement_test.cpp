/*
 * Integration tests of PostStockMovement, which writes a MOVEST row for the current item of the
 * work area's order and changes that batch's balances in the central database, and of the reversal
 * run when an item is deleted. The fixture seeds closed order 7 with two items, batches L1 and L2
 * at 10 and 20, and a movement of another station with code 40. Each test posts or reverses
 * movements, deletes items, or makes the database refuse a balance. It then reads the station's
 * movements and the batch balances straight from the central database.
 */
#include "data/rules/stock_movement.h"
#include "platform/text_file.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

constexpr char kProduct[] = "7891000100";

SeedRow Item(unsigned databases, const char* batch, int line, double quantity) {
    return {"ITENS",
            databases,
            {{"ESTACAO", "01"},
             {"NPEDIDO", 7},
             {"CODPROD", kProduct},
             {"NUMLOTEMEDICAM", batch},
             {"ORDEM", line},
             {"QDE", quantity},
             {"VALUNIT", 4.5},
             {"VALTOT", 4.5 * quantity},
             {"DESCRICAO", "DIPIRONA 500MG"},
             {"FABRICANTE", "FORN A"},
             {"LABORATORIO", "Almoxarifado"},
             {"UNIDADE", "CX"}}};
}

// Both balances start equal, so "10/10" marks an untouched batch.
SeedRow Batch(const char* batch, double balance) {
    return {"ESTLOTE",
            kCentral,
            {{"DESCRICAO", "DIPIRONA 500MG"},
             {"CODIGO", kProduct},
             {"LOTE", batch},
             {"FORNECEDOR", "FORN A"},
             {"LABORATORIO", "Almoxarifado"},
             {"SALDOPREVISTO", balance},
             {"SALDOCORRENTE", balance}}};
}

SeedRow Order(const char* type, const char* vetF) {
    return {"PEDIDOS",
            kInterface,
            {{"ESTACAO", "01"}, {"NPEDIDO", 7}, {"TIPOPEDIDO", type}, {"VETF", vetF}}};
}

// DAV/ECF ATIVO answered "Sim" or "Nao".
void SetDavEcf(const QString& answer) {
    ChangeSettings([&](SiteSettings& s) {
        // Any answer other than "Sim" gives Nao; the N flag is set only for exactly "Nao".
        s.DavEcfActive = answer == "Sim" ? YesNo::Sim : YesNo::Nao;
        s.DavEcfAnswerStartsWithN = answer == "Nao";
    });
}

class StockTest : public RulesTest {
  protected:
    void SetUp() override {
        // The code-40 movement of station "09" is never listed by Movements, which reads station
        // "01" only; the expected new codes 41 and 42 come after it.
        CreateModules({Order("Pedido", "010000000"),
                       Item(kInterface | kCentral, "L1", 1, 3),
                       Item(kInterface | kCentral, "L2", 2, 2),
                       Batch("L1", 10),
                       Batch("L2", 20),
                       {"MOVEST", kCentral, {{"CODMOVEST", 40}, {"ESTACAO", "09"}}}});
    }
    // "previsto/corrente" of a batch.
    QString Balances(const char* batch) {
        // Count returns the first column's number, so each balance is cast to an integer first.
        const QString where = QString(" from ESTLOTE where LOTE = '%1'").arg(batch);
        return QString("%1/%2")
            .arg(Count(kCentral, "select cast(SALDOPREVISTO as integer)" + where))
            .arg(Count(kCentral, "select cast(SALDOCORRENTE as integer)" + where));
    }
    // "code quantity batch previous-flag current-flag" of each movement of the station.
    QStringList Movements() {
        QStringList rows;
        TSQLConnection connection;
        connection.Params =
            TSQLConnection::InterbaseParams(":C:\\velkoran\\dados\\velkoran.bd", "win1252");
        TSQLQuery query(&connection);
        query.SetSQL(
            "select CODMOVEST, QUANTIDADE, LOTE, USADOESTPREV, USADOESTCOR from MOVEST "
            "where ESTACAO = '01' order by CODMOVEST");
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            // Quantities print in the shortest form, so 3 shows as "3" and its reversal as "-3".
            rows << QString("%1 %2 %3 %4 %5")
                        .arg(query.Fields(0).AsInteger())
                        .arg(query.Fields(1).AsFloat())
                        .arg(query.Fields(2).AsString(), query.Fields(3).AsString(),
                             query.Fields(4).AsString());
        }
        query.Close();
        connection.Close();
        return rows;
    }
};

}  // namespace

// The forecast movement of closing the order, then, for a reversal, the reversal of a
// cancellation or an item delete: a reversal puts back what was taken, where it was taken
// from, whatever the setting says by then, and only once.
TEST_F(StockTest, MovementOfTheCurrentItem) {
    struct Case {
        const char* name;
        const char* type;
        const char* davEcf;
        int reversals;
        const char* davEcfOnReversal;
        QStringList movements;
        QString balances;  // of batch L1, from 10/10
    };
    // With DAV/ECF on, a forecast of 3 takes L1 to 7/10 with flags "1 0"; with it off, both
    // balances go to 7/7 with "1 1". A reversal writes -3 with the flags of the movement it
    // undoes, even after the setting changes, and a second reversal writes nothing. Quotes and
    // cancellations write nothing.
    const Case cases[] = {
        {"an order's forecast", "Pedido", "Sim", 0, "Sim", {"41 3 L1 1 0"}, "7/10"},
        {"an order's forecast reversed",
         "Pedido",
         "Sim",
         1,
         "Sim",
         {"41 3 L1 1 0", "42 -3 L1 1 0"},
         "10/10"},
        {"without DAV/ECF the forecast moves both",
         "Pedido",
         "Nao",
         0,
         "Nao",
         {"41 3 L1 1 1"},
         "7/7"},
        {"and its reversal puts both back",
         "Pedido",
         "Nao",
         1,
         "Nao",
         {"41 3 L1 1 1", "42 -3 L1 1 1"},
         "10/10"},
        {"a restocking's forecast", "Repos", "Sim", 0, "Sim", {"41 3 L1 1 0"}, "7/10"},
        {"a restocking reversed without DAV/ECF",
         "Repos",
         "Nao",
         1,
         "Nao",
         {"41 3 L1 1 1", "42 -3 L1 1 1"},
         "10/10"},
        {"a quote moves nothing", "Orçam", "Nao", 0, "Nao", {}, "10/10"},
        {"and has nothing to put back", "Orçam", "Sim", 1, "Sim", {}, "10/10"},
        {"a cancellation has nothing to put back", "Cancel", "Nao", 1, "Nao", {}, "10/10"},
        {"the setting at the reversal is not read",
         "Pedido",
         "Sim",
         1,
         "Nao",
         {"41 3 L1 1 0", "42 -3 L1 1 0"},
         "10/10"},
        {"a second reversal finds nothing left",
         "Pedido",
         "Nao",
         2,
         "Nao",
         {"41 3 L1 1 1", "42 -3 L1 1 1"},
         "10/10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ITENS is not reseeded, so the SetUp items stay and L1 is the current item once the
        // orders open.
        Reseed({"PEDIDOS", "MOVEST", "ESTLOTE"},
               {Order(c.type, "010000000"),
                Batch("L1", 10),
                Batch("L2", 20),
                {"MOVEST", kCentral, {{"CODMOVEST", 40}, {"ESTACAO", "09"}}}});
        OpenWorkAreaOrders();
        SetDavEcf(c.davEcf);
        // The forecast movement first, then each reversal, as the cases name them.
        PostStockMovement(*dm_, *dm2_, "Previsto", "Não");
        SetDavEcf(c.davEcfOnReversal);
        for (int i = 0; i < c.reversals; ++i)
            PostStockMovement(*dm_, *dm2_, "Corrente", "Sim");
        EXPECT_EQ(Movements(), c.movements);
        EXPECT_EQ(Balances("L1"), c.balances);
        // L2, the other item's batch, never moves: only the current item is posted.
        EXPECT_EQ(Balances("L2"), "20/20");
        dm2_->PEDIDOS.Close();
    }
    // No case prompts the user.
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// A second normal movement writes nothing. The batch list, whose balances the first one
// changed, is closed.
TEST_F(StockTest, AnItemGetsOneNormalMovementOnly) {
    OpenWorkAreaOrders();
    // Opened so that the movement closing it can be seen.
    dm_->EstLote.Open();
    PostStockMovement(*dm_, *dm2_, "Previsto", "Não");
    EXPECT_FALSE(dm_->EstLote.Active());
    PostStockMovement(*dm_, *dm2_, "Previsto", "Não");
    // Only code 41 exists: the second call wrote nothing and took nothing more from L1.
    EXPECT_EQ(Movements(), QStringList{"41 3 L1 1 0"});
    EXPECT_EQ(Balances("L1"), "7/10");
}

// A batch the stock does not hold gets no movement: the user is told which it is, and the
// movements of the order fail with it.
TEST_F(StockTest, AMissingBatchIsReportedAndNoMovementWritten) {
    // The current item's batch is removed from the stock table.
    Execute(kCentral, "delete from ESTLOTE where LOTE = 'L1'");
    OpenWorkAreaOrders();
    // The missing batch raises EDatabaseError after the message below, and nothing is written.
    EXPECT_THROW(PostStockMovement(*dm_, *dm2_, "Previsto", "Não"), EDatabaseError);
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Não foi possível baixar o estoque para:\rDescrição.: DIPIRONA 500MG\r"
                          "Código....: 7891000100\rLote......: L1\rFornecedor: FORN A\r"
                          "Local.....: Almoxarifado\rESTE COMPONENTE NÃO ESTÁ REGISTRADO OU SEU "
                          "REGISTRO ESTÁ INCOMPLETO NA TABELA DE POSIÇÃO DO ESTOQUE\rO estoque "
                          "não foi alterado e o pedido continua aberto."});
    EXPECT_TRUE(Movements().isEmpty());
}

// The balance and the movement go together: a balance the database refuses leaves no
// movement behind.
TEST_F(StockTest, ARefusedBalanceLeavesNoMovement) {
    Execute(kCentral,
            "alter table ESTLOTE add constraint SALDO_POSITIVO check (SALDOCORRENTE >= 0)");
    // A current balance of 2 cannot cover a current movement of 3: 2 - 3 = -1 breaks the check
    // constraint.
    Execute(kCentral, "update ESTLOTE set SALDOCORRENTE = 2 where LOTE = 'L1'");
    OpenWorkAreaOrders();
    EXPECT_THROW(PostStockMovement(*dm_, *dm2_, "Corrente", "Não"), EDatabaseError);
    ASSERT_EQ(prompts_.texts().size(), 1);
    // The database's refusal reaches the user as a single "Post erro: " message.
    EXPECT_TRUE(prompts_.texts()[0].startsWith("Post erro: "));
    EXPECT_TRUE(Movements().isEmpty());
    // The forecast stays at 10 and the current balance at 2, with no movement left behind.
    EXPECT_EQ(Balances("L1"), "10/2");
}

// Deleting an item of a closed order puts its quantity back into its own batch, and the row
// deleted is the one the user chose, though the product has a row for each batch.
TEST_F(StockTest, DeletingAnItemReversesItsOwnBatch) {
    OpenWorkAreaOrders();
    TClientDataSet& items = dm2_->ITENS;
    ASSERT_EQ(items.RecordCount(), 2);
    // Last selects the L2 item, so the forecast of 2 takes L2 to 18/20.
    items.Last();
    PostStockMovement(*dm_, *dm2_, "Previsto", "Não");
    ASSERT_EQ(Balances("L2"), "18/20");
    // Positions on L2 again so that it is the row deleted.
    items.Last();
    // The reversal question is answered Yes ahead of the delete.
    prompts_.answer(mrYes, QString("Posso fazer o estorno deste item no estoque?"));
    // Cleared so the panel calls checked below come from the delete alone.
    rulesScreen_.calls.clear();
    items.Delete();
    // The delete reverses exactly the 2 taken from L2 and leaves L1's row and balances alone.
    EXPECT_EQ(Movements(), (QStringList{"41 2 L2 1 0", "42 -2 L2 1 0"}));
    EXPECT_EQ(Balances("L2"), "20/20");
    EXPECT_EQ(Balances("L1"), "10/10");
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS where NUMLOTEMEDICAM = 'L1'"), 1);
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS where NUMLOTEMEDICAM = 'L2'"), 0);
    EXPECT_TRUE(rulesScreen_.calls.contains("ShowReversalPanel(1)"));
    EXPECT_TRUE(rulesScreen_.calls.contains("ShowReversalPanel(0)"));
    // The order's total is that of the item left.
    items.First();
    EXPECT_EQ(items.RecordCount(), 1);
    EXPECT_GT(items.FieldByName("VALTOT").AsFloat(), 0);
    // With only the L1 item left, the order's total is its VALTOT, 4.5 × 3 = 13.5.
    EXPECT_DOUBLE_EQ(dm2_->PEDIDOS.FieldByName("PRECOTOTAL").AsFloat(),
                     items.FieldByName("VALTOT").AsFloat());
}

TEST_F(StockTest, DeletingAnItemAsksOnlyForAClosedOrderAndMovesNothingOnNo) {
    struct Case {
        const char* name;
        const char* vetF;
        bool asked;
    };
    // An order never closed loses its item without a question; a closed one asks, and a No still
    // deletes the item but writes no reversal.
    const Case cases[] = {{"never closed", "000000000", false},
                          {"closed, answered No", "010000000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_ = ScriptedPrompts();
        Reseed({"PEDIDOS", "ITENS"},
               {Order("Pedido", c.vetF), Item(kInterface | kCentral, "L1", 1, 3)});
        if (c.asked)
            prompts_.answer(mrNo, QString("Posso fazer o estorno deste item no estoque?"));
        OpenWorkAreaOrders();
        dm2_->ITENS.Delete();
        // One question for the closed order, none for the open one.
        EXPECT_EQ(prompts_.records().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(Count(kInterface, "select count(*) from ITENS"), 0);
        EXPECT_TRUE(Movements().isEmpty());
        // Closed so the next case's Reseed finds PEDIDOS closed.
        dm2_->PEDIDOS.Close();
    }
}
