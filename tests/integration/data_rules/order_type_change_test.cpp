/*
 * Integration tests of OrderTypeChange, the rule run when the order-type combo is entered, changed
 * and left. Each case seeds one order 7 of station "01" with two items and their batches, whose
 * balances already show the forecast taken by closing the order. Every test calls Enter with the
 * current type before Change or Exit. The checks cover the combo the rule hands back, the stored
 * type, the questions asked, the batch balances and the state of the orders dataset.
 */
#include "data/rules/order_type_change.h"
#include "data/rules/work_area_state.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::ClosingMovement;
using velkoran::testing::RulesTest;

namespace {

// The five types the combo lists; Change is always given these items, and a confirmed cancellation
// narrows them to "Cancel" alone.
const QStringList kTypes{"Pedido", "Orçam", "Cancel", "Repos", "Remanej"};

// The defaults describe an open order with no pre-sale number and no fiscal coupon.
struct OrderRow {
    const char* type;
    const char* vetF = "000000000";
    int preSale = 0;
    int coupon = 0;
};

SeedRow Order(const OrderRow& order) {
    SeedRow row{"PEDIDOS",
                kInterface,
                {{"ESTACAO", "01"},
                 {"NPEDIDO", 7},
                 {"TIPOPEDIDO", order.type},
                 {"VETF", order.vetF},
                 {"NPED", order.preSale},
                 {"DATAPEDIDO", QDate(2026, 6, 1)},
                 {"DATAENTREGA", QDate(2026, 6, 2)},
                 {"DATAPAGAMENTO", QDate(2026, 6, 1)}}};
    // NCF is written only for a non-zero coupon, so a zero coupon leaves the column at the table's
    // default.
    if (order.coupon != 0)
        row.values.push_back({"NCF", order.coupon});
    return row;
}

// One item of order 7 in the interface database, on product 7891000100 in the given batch.
SeedRow Item(const char* batch, int line, double quantity) {
    return {"ITENS",
            kInterface,
            {{"ESTACAO", "01"},
             {"NPEDIDO", 7},
             {"CODPROD", "7891000100"},
             {"NUMLOTEMEDICAM", batch},
             {"ORDEM", line},
             {"QDE", quantity},
             {"DESCRICAO", "DIPIRONA 500MG"},
             {"FABRICANTE", "FORN A"},
             {"LABORATORIO", "Almoxarifado"},
             {"UNIDADE", "CX"}}};
}

// Batch balances in the central database; Start seeds them already reduced by the closing
// movements.
SeedRow Batch(const char* batch, double forecast, double current) {
    return {"ESTLOTE",
            kCentral,
            {{"DESCRICAO", "DIPIRONA 500MG"},
             {"CODIGO", "7891000100"},
             {"LOTE", batch},
             {"FORNECEDOR", "FORN A"},
             {"LABORATORIO", "Almoxarifado"},
             {"SALDOPREVISTO", forecast},
             {"SALDOCORRENTE", current}}};
}

// The forecast movement closing the order wrote, with DAV/ECF on: out of the forecast only.
class OrderTypeTest : public RulesTest {
  protected:
    void SetUp() override { CreateModules(); }
    // Closes PEDIDOS before Reseed, as Reseed requires, and clears the prompts and the recorded
    // screen calls so each case sees only its own.
    void Start(const OrderRow& order) {
        prompts_ = ScriptedPrompts();
        rulesScreen_.calls.clear();
        dm2_->PEDIDOS.Close();
        // The balances 7/10 and 18/20 are 10 - 3 and 20 - 2 taken from the forecast only, matching
        // the two closing movements seeded with usedCurrent false.
        Reseed({"PEDIDOS", "ITENS", "ESTLOTE", "MOVEST"},
               {Order(order), Item("L1", 1, 3), Item("L2", 2, 2), Batch("L1", 7, 10),
                Batch("L2", 18, 20), ClosingMovement(1, "L1", 3, false),
                ClosingMovement(2, "L2", 2, false)});
        OpenWorkAreaOrders();
    }
    // Only one order is seeded, so the first row is order 7's type.
    QString StoredType() { return Rows(kInterface, "select TIPOPEDIDO from PEDIDOS").value(0); }
    // "forecast/current" of both batches.
    QString Stock() {
        return Rows(kCentral,
                    "select cast(SALDOPREVISTO as integer) || '/' || cast(SALDOCORRENTE as "
                    "integer) from ESTLOTE order by LOTE")
            .join(' ');
    }

    // Kept across the cases of a test; each case calls Enter again before using it.
    OrderTypeChange change_;
};

}  // namespace

TEST_F(OrderTypeTest, ChoosingAType) {
    struct Case {
        const char* name;
        OrderRow order;
        const char* fiscalPrinter;
        const char* from;
        const char* to;
        std::vector<int> answers;
        QString stored;
        OrderTypeCombo shown;
        QStringList messages;
        // No case overrides this, so every case expects both batches to keep their balances, even
        // after a cancellation with a reversal.
        QString stock = "7/10 18/20";
    };
    const QString cancelQuestion = "Tem certeza que deseja cancelar este pedido?";
    const QString reversalQuestion = "Posso fazer o estorno do estoque?";
    const QString confirmed = "Este pedido já foi confirmado. Se preferir pode Cancelar o pedido.";
    // A change to a quote is taken only from an open order; a closed or pre-sold one, or one whose
    // flags are just "1", keeps its type with the "confirmed" message. A cancellation asks first:
    // No brings back the previous type, Yes narrows the combo to "Cancel", and a closed order is
    // then asked about the reversal. With a fiscal printer in use, an order with a coupon keeps
    // its type without a question.
    const Case cases[] = {
        {"an open order becomes a quote",
         {"Pedido"},
         "Nao utiliza ECF",
         "Pedido",
         "Orçam",
         {},
         "Orçam",
         {kTypes, "Orçam"},
         {}},
        {"nor does one whose flags field holds just \"1\"",
         {"Pedido", "1"},
         "Nao utiliza ECF",
         "Pedido",
         "Orçam",
         {},
         "Pedido",
         {kTypes, "Pedido"},
         {confirmed}},
        {"a closed order does not become a quote",
         {"Pedido", "010000000"},
         "Nao utiliza ECF",
         "Pedido",
         "Orçam",
         {},
         "Pedido",
         {kTypes, "Pedido"},
         {confirmed}},
        {"nor does a pre-sold one",
         {"Pedido", "000000000", 5},
         "Nao utiliza ECF",
         "Pedido",
         "Orçam",
         {},
         "Pedido",
         {kTypes, "Pedido"},
         {confirmed}},
        {"a cancellation not confirmed puts the order back",
         {"Pedido"},
         "Nao utiliza ECF",
         "Pedido",
         "Cancel",
         {mrNo},
         "Pedido",
         {kTypes, "Pedido"},
         {cancelQuestion}},
        {"whatever its type was",
         {"Remanej"},
         "Nao utiliza ECF",
         "Remanej",
         "Cancel",
         {mrNo},
         "Remanej",
         {kTypes, "Remanej"},
         {cancelQuestion}},
        {"a quote cancelled leaves the stock alone",
         {"Orçam", "010000000"},
         "Nao utiliza ECF",
         "Orçam",
         "Cancel",
         {mrYes},
         "Cancel",
         {{"Cancel"}, "Cancel"},
         {cancelQuestion}},
        {"an open order cancelled has no stock to put back",
         {"Pedido"},
         "Nao utiliza ECF",
         "Pedido",
         "Cancel",
         {mrYes},
         "Cancel",
         {{"Cancel"}, "Cancel"},
         {cancelQuestion}},
        // Its forecast goes back when the cancellation is closed, with the central order.
        {"a closed order cancelled keeps its stock until it is closed",
         {"Pedido", "010000000"},
         "Nao utiliza ECF",
         "Pedido",
         "Cancel",
         {mrYes, mrYes},
         "Cancel",
         {{"Cancel"}, "Cancel"},
         {cancelQuestion, reversalQuestion}},
        {"a closed restocking cancelled, the reversal refused",
         {"Repos", "010000000"},
         "Nao utiliza ECF",
         "Repos",
         "Cancel",
         {mrYes, mrNo},
         "Cancel",
         {{"Cancel"}, "Cancel"},
         {cancelQuestion, reversalQuestion}},
        {"a fiscal coupon keeps the order silently",
         {"Repos", "000000000", 0, 12},
         "Utiliza ECF Brondessa",
         "Repos",
         "Cancel",
         {},
         "Repos",
         {kTypes, "Repos"},
         {}},
        {"without a coupon the question comes",
         {"Repos"},
         "Utiliza ECF Brondessa",
         "Repos",
         "Cancel",
         {mrNo},
         "Repos",
         {kTypes, "Repos"},
         {cancelQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Start, which reseeds and reopens the orders.
        ChangeSettings([&](SiteSettings& s) { s.FiscalPrinterChoice = c.fiscalPrinter; });
        Start(c.order);
        // The answers are queued before the change that asks the questions.
        for (int answer : c.answers)
            prompts_.answer(answer);
        // Enter records the type shown on entering the combo, which is what comes back whenever
        // the change is refused.
        change_.Enter(c.from);
        const OrderTypeCombo shown = change_.Change(*dm2_, {kTypes, c.to}).Combo;
        EXPECT_EQ(shown.Items, c.shown.Items);
        EXPECT_EQ(shown.Text, c.shown.Text);
        EXPECT_EQ(StoredType(), c.stored);
        EXPECT_EQ(prompts_.texts(), c.messages);
        EXPECT_EQ(Stock(), c.stock);
        // Every case, refused or not, leaves the order in edit.
        EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsEdit);
    }
}

// With the site's word the dates of the order are those of the change, and the delivery
// date follows the days of a weekday order; otherwise they stay.
TEST_F(OrderTypeTest, TheDatesFollowTheChangeWhenTheSiteSaysSo) {
    // Monday-to-Thursday orders get 2 delivery days, so from Wednesday 10 June the delivery date
    // becomes Friday 12 June.
    ChangeSettings([&](SiteSettings& s) { s.DeliveryDaysMonToThu = {"2", 2}; });
    // Copied into CAIXA and CAIXAQ when the dates follow the change; cleared at the end so it does
    // not reach later tests.
    WorkArea().StationCashier = "CAIXA 1";
    const char* dates =
        "select DATAPEDIDO, HORAPEDIDO, DATAENTREGA, DATAPAGAMENTO, CAIXA, CAIXAQ from PEDIDOS";
    // With false, the six stored columns must come out exactly as seeded.
    for (const bool setting : {false, true}) {
        SCOPED_TRACE(setting);
        ChangeSettings([&](SiteSettings& s) { s.UpdateDatesOnTypeChange = setting; });
        Start({"Pedido"});
        const QStringList before = Rows(kInterface, dates);
        change_.Enter("Pedido");
        change_.Change(*dm2_, {kTypes, "Repos"});
        EXPECT_EQ(StoredType(), "Repos");
        const TClientDataSet& order = dm2_->PEDIDOS;
        if (setting) {
            // The order date, time and payment date come from the fixed clock, Wednesday 10 June
            // 2026 at 09:30.
            EXPECT_EQ(order.FieldByName("DATAPEDIDO").AsDateTime().date(), QDate(2026, 6, 10));
            EXPECT_EQ(order.FieldByName("HORAPEDIDO").AsDateTime().time(), QTime(9, 30));
            EXPECT_EQ(order.FieldByName("DATAENTREGA").AsDateTime().date(), QDate(2026, 6, 12));
            EXPECT_EQ(order.FieldByName("DATAPAGAMENTO").AsDateTime().date(), QDate(2026, 6, 10));
            EXPECT_EQ(order.FieldByName("CAIXA").AsString(), "CAIXA 1");
            EXPECT_EQ(order.FieldByName("CAIXAQ").AsString(), "CAIXA 1");
            // The new values also reached the stored row, not only the dataset.
            EXPECT_NE(Rows(kInterface, dates), before);
        } else {
            EXPECT_EQ(Rows(kInterface, dates), before);
        }
    }
    WorkArea().StationCashier.clear();
}

// Leaving the combo after a change posts the item being edited; without one it stays as it is.
TEST_F(OrderTypeTest, LeavingTheComboAfterAChangePostsTheItem) {
    Start({"Pedido"});
    change_.Enter("Pedido");
    // The previous type is kept cut to its first five characters.
    EXPECT_EQ(change_.PreviousOrderType(), "Pedid");
    TClientDataSet& items = dm2_->ITENS;
    items.First();
    items.Edit();
    items.FieldByName("QDE").SetAsFloat(5);
    // Leaving with the type the combo was entered with is no change, so the edited item is neither
    // posted nor taken out of edit.
    change_.Exit(*dm2_, "Pedido");
    EXPECT_EQ(items.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS where QDE = 5"), 0);
    // A different type on leaving posts the item, and the dataset is found in edit again
    // afterwards.
    change_.Exit(*dm2_, "Repos");
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS where QDE = 5"), 1);
    EXPECT_EQ(items.State(), TDataSetState::dsEdit);
}
