/*
 * Exercises Lote_Valido, the batch check of an order item, against small seeded databases. Each
 * test seeds one order, its items and the product's batches, opens the work area's orders, runs
 * the check, and reads back the item rows and the batch situations with SQL. Start resets the
 * scripted prompts and ExcludedBatch and closes the batch and order datasets before reseeding, so
 * every case begins from the same state. The table test covers choice, expiry and closed orders.
 * The other tests cover a confirmed batch left shown, a short batch that splits its item, and
 * repeated splits that must not over-allocate.
 */
#include "data/rules/batch_choice.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

// Every item and batch carries this one product code, so the check always matches the items
// against exactly these batches.
constexpr char kProduct[] = "7891000100";

// vetF goes straight into VETF; the cases use "000000000" for an open order and "010000000" for
// the ones they call closed.
SeedRow Order(const char* type, const char* vetF) {
    return {"PEDIDOS",
            kInterface,
            {{"ESTACAO", "01"}, {"NPEDIDO", 7}, {"TIPOPEDIDO", type}, {"VETF", vetF}}};
}

// An item of the order; "." names no batch.
SeedRow Item(int line, const char* batch, double quantity) {
    // Only a named batch gets a supplier, so a "." item reads back as "1 .  1 CX", with the empty
    // supplier leaving two spaces.
    const bool named = QString(batch) != ".";
    return {"ITENS",
            kInterface,
            {{"ESTACAO", "01"},
             {"NPEDIDO", 7},
             {"CODPROD", kProduct},
             {"NUMLOTEMEDICAM", batch},
             {"FABRICANTE", named ? "FORN A" : ""},
             {"LABORATORIO", "Almoxarifado"},
             {"ORDEM", line},
             {"QDE", quantity},
             {"DESCRICAO", "Dipirona 500mg"},
             {"UNIDADE", "CX"},
             {"VALUNIT", 2},
             {"CUSTOUNITR", 1},
             {"DESCPERC", 50},
             {"DESCMAX", 60},
             {"GRUPO", "G1"},
             {"CONTROLADA", "Sim"}}};
}

// Batches are seeded in the central database while orders and items go to the interface one; the
// balance fills both SALDOPREVISTO and SALDOCORRENTE.
SeedRow Batch(const char* batch, QDate validity, double balance,
              const char* situation = "Estoque") {
    return {"ESTLOTE",
            kCentral,
            {{"DESCRICAO", "DIPIRONA 500MG"},
             {"CODIGO", kProduct},
             {"LOTE", batch},
             {"FORNECEDOR", "FORN A"},
             {"LABORATORIO", "Almoxarifado"},
             {"VALIDADE", validity},
             {"SITUACAO", situation},
             {"SALDOPREVISTO", balance},
             {"SALDOCORRENTE", balance}}};
}

// The fixed clock's today is 10 June 2026.
const QDate kToday(2026, 6, 10);

class BatchTest : public RulesTest {
  protected:
    // ExcludedBatch is cleared so a batch left out by a split in an earlier test cannot carry into
    // this one.
    void SetUp() override {
        CreateModules();
        ExcludedBatch.clear();
    }
    // EstLote and PEDIDOS are closed before Reseed so neither still holds the previous case's rows
    // while the tables are replaced; the table test calls this once per case.
    void Start(const std::vector<SeedRow>& rows) {
        prompts_ = ScriptedPrompts();
        ExcludedBatch.clear();
        dm_->EstLote.Close();
        dm2_->PEDIDOS.Close();
        Reseed({"PEDIDOS", "ITENS", "ESTLOTE"}, rows);
        OpenWorkAreaOrders();
    }
    // "line batch supplier quantity unit" of each item.
    QStringList Items() {
        // QDE is cast to integer so a quantity of 3 compares as "3" rather than a decimal text.
        return Rows(kInterface,
                    "select ORDEM, NUMLOTEMEDICAM, FABRICANTE, cast(QDE as integer), UNIDADE "
                    "from ITENS order by ORDEM");
    }
    // "batch situation" of each batch.
    QStringList Situations() {
        // A batch seeded without SITUACAO reads as "L1 ", as in the last case.
        return Rows(kCentral, "select LOTE, SITUACAO from ESTLOTE order by LOTE");
    }
};

}  // namespace

TEST_F(BatchTest, CheckOfOneItem) {
    // valid is the check's result, items and situations are the rows it leaves, and messages is
    // the number of prompts it showed.
    struct Case {
        const char* name;
        std::vector<SeedRow> rows;
        bool valid;
        QStringList items;
        QStringList situations;
        int messages;
    };
    // Against the fixed today of 10 June 2026, all three dates lie ahead, so only a batch dated
    // kToday or earlier is expired.
    const QDate july(2026, 7, 1), august(2026, 8, 1), december(2026, 12, 1);
    // A batch valid until today counts as expired and is marked "Vencido". The last case's batch
    // lies at "Loja" while the item asks for "Almoxarifado", so no batch matches and the item
    // keeps ".".
    const Case cases[] = {
        {"a named batch that holds the quantity stays, though another expires first",
         {Order("Pedido", "000000000"), Item(1, "L2", 3), Batch("L1", july, 50),
          Batch("L2", december, 5)},
         true,
         {"1 L2 FORN A 3 CX"},
         {"L1 Estoque", "L2 Estoque"},
         0},
        {"an item naming no batch takes the earliest valid one, without a balance test",
         {Order("Pedido", "000000000"), Item(1, ".", 10), Batch("L1", december, 50),
          Batch("L2", august, 4)},
         true,
         {"1 L2 FORN A 10 CX"},
         {"L1 Estoque", "L2 Estoque"},
         0},
        {"a batch valid until today is expired",
         {Order("Pedido", "000000000"), Item(1, ".", 1), Batch("L1", kToday, 50),
          Batch("L2", july, 5)},
         true,
         {"1 L2 FORN A 1 CX"},
         {"L1 Vencido", "L2 Estoque"},
         0},
        {"only expired batches",
         {Order("Pedido", "000000000"), Item(1, ".", 1), Batch("L1", kToday, 50),
          Batch("L2", QDate(2026, 5, 1), 5)},
         false,
         {"1 .  1 CX"},
         {"L1 Vencido", "L2 Vencido"},
         0},
        {"a closed order's item with its batch is not looked at",
         {Order("Pedido", "010000000"), Item(1, "L2", 1), Batch("L1", kToday, 50)},
         true,
         {"1 L2 FORN A 1 CX"},
         {"L1 Estoque"},
         0},
        {"a closed order's item added since takes a batch as any other",
         {Order("Pedido", "010000000"), Item(1, ".", 1), Batch("L1", december, 50)},
         true,
         {"1 L1 FORN A 1 CX"},
         {"L1 Estoque"},
         0},
        {"nor is a closed restocking's",
         {Order("Repos", "010000000"), Item(1, "L2", 1), Batch("L1", kToday, 50)},
         true,
         {"1 L2 FORN A 1 CX"},
         {"L1 Estoque"},
         0},
        {"a closed quote is",
         {Order("Orçam", "010000000"), Item(1, ".", 1), Batch("L1", kToday, 50),
          Batch("L2", july, 5)},
         true,
         {"1 L2 FORN A 1 CX"},
         {"L1 Vencido", "L2 Estoque"},
         0},
        {"a named batch valid until today gives way and is marked",
         {Order("Pedido", "000000000"), Item(1, "L1", 1), Batch("L1", kToday, 50),
          Batch("L2", july, 5)},
         true,
         {"1 L2 FORN A 1 CX"},
         {"L1 Vencido", "L2 Estoque"},
         0},
        {"a named batch marked expired gives way",
         {Order("Pedido", "000000000"), Item(1, "L1", 1), Batch("L1", july, 50, "Vencido"),
          Batch("L2", december, 5)},
         true,
         {"1 L2 FORN A 1 CX"},
         {"L1 Vencido", "L2 Estoque"},
         0},
        {"no batch at the item's location",
         {Order("Pedido", "000000000"),
          Item(1, ".", 1),
          {"ESTLOTE",
           kCentral,
           {{"DESCRICAO", "DIPIRONA 500MG"},
            {"CODIGO", kProduct},
            {"LOTE", "L1"},
            {"FORNECEDOR", "FORN A"},
            {"LABORATORIO", "Loja"},
            {"VALIDADE", july},
            {"SALDOCORRENTE", 50}}}},
         false,
         {"1 .  1 CX"},
         {"L1 "},
         0},
    };
    // No case splits an item, so ExcludedBatch must stay empty after each single check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.rows);
        EXPECT_EQ(Lote_Valido(*dm_, *dm2_), c.valid);
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(Situations(), c.situations);
        EXPECT_EQ(static_cast<int>(prompts_.records().size()), c.messages);
        EXPECT_TRUE(ExcludedBatch.isEmpty());
    }
}

// A named batch that holds the quantity is confirmed with the batch list left open on it.
TEST_F(BatchTest, AConfirmedBatchStaysShown) {
    // The balance equals the quantity and the batch expires tomorrow, so it both holds and is
    // valid; the check leaves EstLote open on it.
    Start({Order("Pedido", "000000000"), Item(1, "L1", 3), Batch("L1", kToday.addDays(1), 3)});
    EXPECT_TRUE(Lote_Valido(*dm_, *dm2_));
    ASSERT_TRUE(dm_->EstLote.Active());
    EXPECT_EQ(dm_->EstLote.FieldByName("LOTE").AsString(), "L1");
}

// Quantity 10 against a balance of 4: the item takes the 4, and a row for the other 6 is
// charged at the item's price and takes its batch on the next check.
TEST_F(BatchTest, AShortBatchSplitsTheItem) {
    // Quantity 10 against L1's balance of 4; L1 expires in July, before L2 in December.
    Start({Order("Pedido", "000000000"), Item(1, "L1", 10), Batch("L1", QDate(2026, 7, 1), 4),
           Batch("L2", QDate(2026, 12, 1), 20)});
    // The screen's calls are cleared so only what this check does is looked at below.
    rulesScreen_.calls.clear();
    EXPECT_TRUE(Lote_Valido(*dm_, *dm2_));
    EXPECT_EQ(Items(), (QStringList{"1 L1 FORN A 4 CX", "2 .  6 CX"}));
    EXPECT_EQ(prompts_.texts(),
              QStringList{"DIPIRONA 500MG\r\rA quantidade do lote selecionado é insuficiente "
                          "para este pedido.\r\rPROCEDIMENTO: \r  - O sistema utilizará restante "
                          "do lote \"L1\" e tentará\r     incluir outro lote para completar a "
                          "solicitação."});
    // L1 is left out so the next check of row 2 does not pick the batch just used up.
    // SplittingItem is back to false, and no product entry opens because the new row already
    // carries its product.
    EXPECT_EQ(ExcludedBatch, "L1");
    EXPECT_FALSE(SplittingItem);
    EXPECT_FALSE(rulesScreen_.calls.contains("OpenProductEntry"));
    EXPECT_FALSE(dm_->EstLote.Active());
    // With VALUNIT 2, CUSTOUNITR 1 and DESCPERC 50, row 1's quantity of 4 gives VALTOT 8, CUSTOT
    // 4, a DESCDIN of 50% of 8 = 4, and VALFINAL 8 − 4 = 4. Row 2's 6 gives 12, 6, 6 and 6.
    EXPECT_EQ(Rows(kInterface,
                   "select ORDEM, VALUNIT, CUSTOUNITR, DESCPERC, DESCMAX, GRUPO, CONTROLADA, "
                   "LABORATORIO, VALTOT, CUSTOT, DESCDIN, VALFINAL from ITENS order by ORDEM"),
              (QStringList{"1 2 1 50 60 G1 Sim Almoxarifado 8 4 4 4",
                           "2 2 1 50 60 G1 Sim Almoxarifado 12 6 6 6"}));

    // The remainder is on the current row; its batch is the next valid one but the used-up.
    ASSERT_EQ(dm2_->ITENS.FieldByName("ORDEM").AsInteger(), 2);
    // On the remainder, L1 is skipped and L2 (December, balance 20) covers the 6, after which the
    // exclusion is cleared.
    EXPECT_TRUE(Lote_Valido(*dm_, *dm2_));
    EXPECT_EQ(Items(), (QStringList{"1 L1 FORN A 4 CX", "2 L2 FORN A 6 CX"}));
    EXPECT_TRUE(ExcludedBatch.isEmpty());
}

// A remainder never takes again what the order's other rows hold, though the batch that was
// used up is no longer left out.
TEST_F(BatchTest, TwoSplitsNeverOverAllocateABatch) {
    // Quantity 10 against A 4, B 3 and C 20. The first check keeps 4 of A, and the second puts 3
    // of B on row 2, leaving 3. A is no longer excluded, but rows 1 and 2 already hold A and B, so
    // row 3 takes C. Later checks only confirm C.
    Start({Order("Pedido", "000000000"), Item(1, "A", 10), Batch("A", QDate(2026, 7, 1), 4),
           Batch("B", QDate(2026, 8, 1), 3), Batch("C", QDate(2026, 12, 1), 20)});
    // The clerk enters the columns of the current row again and again.
    for (int check = 0; check < 6; ++check)
        ASSERT_TRUE(Lote_Valido(*dm_, *dm2_));
    EXPECT_EQ(Items(), (QStringList{"1 A FORN A 4 CX", "2 B FORN A 3 CX", "3 C FORN A 3 CX"}));
    // Only the two splits prompt; the confirming checks show nothing.
    EXPECT_EQ(prompts_.texts().size(), 2);
}
