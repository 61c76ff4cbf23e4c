/*
 * Integration tests of the guards around starting and leaving an order in the work area. They
 * cover the refusal of a new order while the current one still has to be printed, the warning when
 * moving off such an order, and the move of the default delivery date once the daily formula
 * capacity is booked. Each test seeds PEDIDOS and PADRAO through the fixture, opens the station's
 * orders and drives them with AppendNewOrder and dataset navigation. It then checks the scripted
 * prompts, the dataset state and the stored rows, against the fixture's fixed clock of Wednesday
 * 10 June 2026.
 */
#include "data/rules/new_order.h"
#include "platform/text_file.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

// Default values for new orders, seeded once in SetUp; a test that reseeds PADRAO replaces this
// row with its own.
const SeedRow kDefaults{"PADRAO",
                        kInterface,
                        {{"RECEBIDOPOR", "JOAO"},
                         {"DATAPEDIDO", QDate(2026, 6, 10)},
                         {"DATAENTREGA", QDate(2026, 6, 13)},
                         {"TIPOPEDIDO", "Pedido"}}};

// An order of station "01" in the interface database, the only station OpenWorkAreaOrders selects;
// the cases treat vetF "000000000" as not closed and "010000000" as closed.
SeedRow WorkAreaOrder(int number, const char* type, const char* vetF) {
    return {"PEDIDOS",
            kInterface,
            {{"ESTACAO", "01"}, {"NPEDIDO", number}, {"TIPOPEDIDO", type}, {"VETF", vetF}}};
}

// A booked order in the central database, counted by the capacity rule by type, formula count and
// delivery date even though it belongs to station "02".
SeedRow CentralOrder(int number, const char* type, int formulas, const QDate& delivery) {
    return {"PEDIDOS",
            kCentral,
            {{"ESTACAO", "02"},
             {"NPEDIDO", number},
             {"TIPOPEDIDO", type},
             {"QDEFORMULAS", formulas},
             {"DATAENTREGA", delivery}}};
}

class GuardsTest : public RulesTest {
  protected:
    void SetUp() override {
        // Printing is mandatory by default, so an unprinted order blocks; the capacity test turns
        // it off again.
        ChangeSettings([&](SiteSettings& s) { s.MandatoryRequisitionPrint = true; });
        CreateModules({kDefaults});
        writeLines(ProgramPath("qdemaxped.txt"), {"1000"});
    }
};

}  // namespace

// An order that must be printed and was not keeps the user from starting another: each
// attempt shows the warning once and the order stays current.
TEST_F(GuardsTest, UnprintedOrderRefusesANewOne) {
    struct Case {
        const char* name;
        const char* type;
        const char* vetF;
        bool mandatory;
        bool refused;
    };
    // Only an unprinted order or restocking is refused while printing is mandatory, and a
    // restocking with empty flags counts as unprinted. The same "000000000" flags on a quote,
    // closed flags, or optional printing all let the insert start.
    const Case cases[] = {
        {"order", "Pedido", "000000000", true, true},
        {"restocking", "Repos", "", true, true},
        {"quote", "Orçam", "000000000", true, false},
        {"closed order", "Pedido", "010000000", true, false},
        {"printing not mandatory", "Pedido", "000000000", false, false},
    };
    const QString warning = "ATENÇÃO: O pedido 01.7 NÃO FOI IMPRESSO AINDA (5).";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeSettings([&](SiteSettings& s) { s.MandatoryRequisitionPrint = c.mandatory; });
        // Fresh prompts per case so the counts below start from zero.
        prompts_ = ScriptedPrompts();
        // PEDIDOS was closed at the end of the previous case, as Reseed requires.
        Reseed({"PEDIDOS"}, {WorkAreaOrder(7, c.type, c.vetF)});
        OpenWorkAreaOrders();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            AppendNewOrder(dm2_->PEDIDOS);
            // The count rises with each attempt, so the warning is not suppressed once it has been
            // shown.
            EXPECT_EQ(prompts_.texts().size(), c.refused ? attempt : 0);
            if (c.refused) {
                EXPECT_EQ(prompts_.texts().last(), warning);
            }
            // A refusal leaves the dataset browsing order 7; otherwise the new row is left in
            // insert.
            EXPECT_EQ(dm2_->PEDIDOS.State(),
                      c.refused ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
            // Cancel discards a started insert and does nothing in browse, so either way the table
            // still holds only order 7 and it is current.
            dm2_->PEDIDOS.Cancel();
            EXPECT_EQ(dm2_->PEDIDOS.RecordCount(), 1);
            EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 7);
        }
        dm2_->PEDIDOS.Close();
    }
}

TEST_F(GuardsTest, LeavingAnUnprintedOrderWarnsOnceAndReturnsToIt) {
    // Order 7, unprinted and lowest by number, is current on open; order 8 is closed, so only
    // leaving 7 can warn.
    Reseed({"PEDIDOS"},
           {WorkAreaOrder(7, "Pedido", "000000000"), WorkAreaOrder(8, "Pedido", "010000000")});
    OpenWorkAreaOrders();
    const QString warning = "ATENÇÃO: O pedido 01.7 NÃO FOI IMPRESSO AINDA (3).";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The warning turns Next back to order 7, and UnprintedWarningShown is cleared again, so
        // the second attempt warns once more.
        dm2_->PEDIDOS.Next();
        EXPECT_EQ(prompts_.texts().size(), attempt);
        EXPECT_EQ(prompts_.texts().last(), warning);
        EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 7);
        EXPECT_FALSE(dm2_->UnprintedWarningShown);
    }
    // A printed order is left without a word.
    dm2_->PEDIDOS.Close();
    // Marks every seeded order closed, order 7 included, so leaving it needs no warning.
    Execute(kInterface, "update PEDIDOS set VETF = '010000000'");
    OpenWorkAreaOrders();
    dm2_->PEDIDOS.Next();
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 8);
    // This Next added no prompt; the two recorded come from the loop above.
    EXPECT_EQ(prompts_.texts().size(), 2);
}

// Orders and restockings due on the default delivery date are counted against the daily
// capacity; reaching it moves the default to the next day, past a Sunday.
TEST_F(GuardsTest, CapacityRollOverOfTheDefaultDeliveryDate) {
    // Off so an unprinted order cannot add its warning to the capacity message.
    ChangeSettings([&](SiteSettings& s) { s.MandatoryRequisitionPrint = false; });
    const QDate saturday(2026, 6, 13);
    const QDate friday(2026, 6, 12);
    struct Case {
        const char* name;
        int capacity;
        QDate stored;
        std::vector<SeedRow> booked;
        QDate expected;  // the stored date when nothing moves
        QString message;
    };
    // With capacity 50, the 30 + 20 booked for Saturday 13 reach it and the default skips Sunday
    // to Monday 15, while 60 on Friday 12 moves it to Saturday 13. A booking of 49 stays put. In
    // the fourth case only the 10 of the Saturday order count, not the quote or the Friday order.
    // A capacity of 100000 moves nothing even with 100000 formulas booked.
    const Case cases[] = {
        {"reached on a Saturday",
         50,
         saturday,
         {CentralOrder(1, "Pedido", 30, saturday), CentralOrder(2, "Repos", 20, saturday)},
         QDate(2026, 6, 15),
         "ATENÇÃO: Foi atingida a capacidade de manipulação (50 fórmulas) para entrega na data "
         "13/06/26.\rA Data de Entrega dos próximos pedidos será 15/06/26"},
        {"reached on a Friday",
         50,
         friday,
         {CentralOrder(1, "Pedido", 60, friday)},
         saturday,
         "ATENÇÃO: Foi atingida a capacidade de manipulação (50 fórmulas) para entrega na data "
         "12/06/26.\rA Data de Entrega dos próximos pedidos será 13/06/26"},
        {"under the capacity",
         50,
         saturday,
         {CentralOrder(1, "Pedido", 49, saturday)},
         saturday,
         ""},
        {"quotes and other days do not count",
         50,
         saturday,
         {CentralOrder(1, "Pedido", 10, saturday), CentralOrder(2, "Orçam", 40, saturday),
          CentralOrder(3, "Pedido", 40, friday)},
         saturday,
         ""},
        {"no limit", 100000, saturday, {CentralOrder(1, "Pedido", 100000, saturday)}, saturday, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeSettings([&](SiteSettings& s) { s.DailyFormulaCapacity = c.capacity; });
        prompts_ = ScriptedPrompts();
        std::vector<SeedRow> rows = c.booked;
        // Replaces the PADRAO row with one holding only the stored default delivery date.
        rows.push_back({"PADRAO", kInterface, {{"DATAENTREGA", c.stored}}});
        Reseed({"PEDIDOS", "PADRAO"}, rows);
        OpenWorkAreaOrders();
        AppendNewOrder(dm2_->PEDIDOS);
        // Either no prompt at all or exactly the capacity message.
        EXPECT_EQ(prompts_.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(dm2_->PEDIDOS.FieldByName("DATAENTREGA").Value(), QVariant(c.expected));
        // PADRAO still has one row and it holds the expected date, so a moved default is written
        // back and an unmoved one is left as it was.
        EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO where DATAENTREGA = '" +
                                        c.expected.toString(Qt::ISODate) + "'"),
                  1);
        // Cancel, then Close, so the next Reseed finds PEDIDOS closed.
        dm2_->PEDIDOS.Cancel();
        dm2_->PEDIDOS.Close();
    }
}

// A new order given up half-way, however it ends, leaves the guards working for the rest of
// the run: leaving the unprinted order still warns and returns to it.
TEST_F(GuardsTest, AnAbandonedNewOrderLeavesTheGuardsWorking) {
    Reseed({"PEDIDOS"},
           {WorkAreaOrder(7, "Pedido", "000000000"), WorkAreaOrder(8, "Pedido", "010000000")});
    OpenWorkAreaOrders();
    // Makes starting the new row throw, so the append is abandoned half-way.
    dm2_->PEDIDOS.OnNewRecord = [](TClientDataSet&) {
        throw EDatabaseError("the new row cannot be started");
    };
    EXPECT_THROW(AppendNewOrder(dm2_->PEDIDOS), EDatabaseError);
    dm2_->PEDIDOS.OnNewRecord = nullptr;
    // Despite the exception, the refusal warning was recorded, exactly once.
    ASSERT_EQ(prompts_.texts(), QStringList{"ATENÇÃO: O pedido 01.7 NÃO FOI IMPRESSO AINDA (5)."});
    // Leaving order 7 still warns with its own text and returns to it, so the failed append left
    // no guard state behind.
    dm2_->PEDIDOS.Next();
    EXPECT_EQ(prompts_.texts().join('|').toStdString(),
              "ATENÇÃO: O pedido 01.7 NÃO FOI IMPRESSO AINDA (5).|ATENÇÃO: O pedido 01.7 NÃO FOI "
              "IMPRESSO AINDA (3).");
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 7);
}
