/*
 * Integration tests of how the order screen and the new-order rules follow the work area's PEDIDOS
 * dataset. Each test seeds the interface and central databases through the RulesTest fixture,
 * opens the work area orders, then moves the cursor, appends a new order or changes site settings.
 * It checks the calls recorded in rulesScreen_.calls and the resulting field values. The call
 * record is cleared before each step, so every check sees only the calls that step made.
 */
#include "data/rules/new_order.h"
#include "data/rules/shown_order.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

// What the order screen shows of the order the cursor comes to.
TEST_F(RulesTest, TheScreenFollowsTheCurrentOrder) {
    // Builds a PEDIDOS row of station 01 with the given type, delivery code and IMPORTADO value.
    auto order = [](int number, const char* type, const char* delivery, const char* imported) {
        return SeedRow{"PEDIDOS",
                       kInterface,
                       {{"ESTACAO", "01"},
                        {"NPEDIDO", number},
                        {"TIPOPEDIDO", type},
                        {"CODENTREGA", delivery},
                        {"IMPORTADO", imported}}};
    };
    // The cursor starts on order 1, so the loop checks orders 2 and 3. In the expected calls,
    // IMPORTADO "T" goes with DisableOrderFields and "R" with EnableOrderFields.
    CreateModules({order(1, "Orçam", "US", "R"), order(2, "Cancel", "LOJA", "T"),
                   order(3, "Remanej", "US", "R")});
    OpenWorkAreaOrders();
    // The full type list is among the calls made while opening. It is checked once, before the
    // loop clears the record.
    const QString all = "SetOrderTypeChoices(Pedido,Orçam,Cancel,Repos,Remanej)";
    const QStringList expected[] = {
        {"ShowDeliveryPlace(0)", "SetOrderTypeChoices(Cancel)", "ShowOrderNumber(01.2)",
         "ShowOrderState", "DisableOrderFields"},
        // A type outside the list leaves the choices as they were.
        {"ShowDeliveryPlace(1)", "ShowOrderNumber(01.3)", "ShowOrderState", "EnableOrderFields"},
    };
    EXPECT_TRUE(rulesScreen_.calls.contains(all));
    // Each Next moves one order on, first to order 2 and then to order 3. The calls are compared
    // as an exact ordered list, not by membership.
    for (const QStringList& calls : expected) {
        rulesScreen_.calls.clear();
        dm2_->PEDIDOS.Next();
        EXPECT_EQ(rulesScreen_.calls, calls);
    }
}

// The first order of an empty work area is shown from its start, as any other new order.
TEST_F(RulesTest, TheScreenShowsTheFirstOrderBeforeItsFirstPost) {
    // Only PADRAO is seeded, so PEDIDOS opens empty and the new order takes number 1, shown as
    // station.number "01.1".
    CreateModules({{"PADRAO", kInterface, {{"TIPOPEDIDO", "Pedido"}}}});
    OpenWorkAreaOrders();
    rulesScreen_.calls.clear();
    AppendNewOrder(dm2_->PEDIDOS);
    // The calls are checked while the dataset is still in insert, before any Post.
    ASSERT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(rulesScreen_.calls.contains("ShowOrderNumber(01.1)"));
    EXPECT_TRUE(rulesScreen_.calls.contains("ShowOrderState"));
}

TEST_F(RulesTest, ANewOrderTakesTheDefaultAgreementWithItsSurcharge) {
    // The setting names the agreement. The CONVENIO row of that name in the central database
    // carries the 12.5 surcharge percent that the new order must copy.
    ChangeSettings([&](SiteSettings& s) { s.DefaultAgreementName = "SAUDE MAIS"; });
    CreateModules({{"PADRAO", kInterface, {{"TIPOPEDIDO", "Pedido"}}},
                   {"CONVENIO",
                    kCentral,
                    {{"CODIGOCONVENIO", 1}, {"CONVENIO", "SAUDE MAIS"}, {"ACRESCPERC", 12.5}}}});
    OpenWorkAreaOrders();
    AppendNewOrder(dm2_->PEDIDOS);
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("CONVENIO").AsString(), "SAUDE MAIS");
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("ACRESCPERC").AsFloat(), 12.5);
    // The agreements dataset is not left open after the lookup.
    EXPECT_FALSE(dm4_->Convenios.Active());
}

// A pre-sold order keeps its type only under a fiscal printer that takes pre-sale documents,
// unless the site has said no to them.
TEST_F(RulesTest, APreSoldOrderKeepsItsTypeUnderAPreSalePrinter) {
    struct Case {
        const char* printer;
        YesNo davEcf;
        int order;  // 1 is pre-sold, 2 is not
        bool locked;
    };
    // Expected here: an "Utiliza ECF..." printer locks the pre-sold order unless DavEcfActive is
    // Nao, with Neither counting like Sim. "Não utiliza ECF" never locks, and order 2 never locks.
    const Case cases[] = {
        {"Utiliza ECF", YesNo::Sim, 1, true},
        {"Utiliza ECF ATS", YesNo::Neither, 1, true},
        {"Utiliza ECF Brondessa", YesNo::Sim, 1, true},
        {"Utiliza ECF ATS", YesNo::Nao, 1, false},
        {"Não utiliza ECF", YesNo::Sim, 1, false},
        {"Utiliza ECF", YesNo::Sim, 2, false},
    };
    // The two orders differ only in NPED: 12 on order 1 and 0 on order 2.
    CreateModules({{"PEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", 1}, {"NPED", 12}}},
                   {"PEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", 2}, {"NPED", 0}}}});
    OpenWorkAreaOrders();
    TClientDataSet& orders = dm2_->PEDIDOS;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " order " + std::to_string(c.order));
        // The settings change after the work area is already open, so the lock is expected to
        // follow the settings at the moment OrderTypeLocked is called.
        ChangeSettings([&](SiteSettings& s) {
            s.FiscalPrinterChoice = c.printer;
            s.DavEcfActive = c.davEcf;
        });
        // The key fields are named in one semicolon-separated string, with one value for each
        // field.
        ASSERT_TRUE(orders.Locate("ESTACAO;NPEDIDO", {"01", c.order}));
        EXPECT_EQ(OrderTypeLocked(orders), c.locked);
    }
}
