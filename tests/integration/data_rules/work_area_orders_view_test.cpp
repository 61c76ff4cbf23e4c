#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

// What the order screen shows of the order the cursor comes to.
TEST_F(RulesTest, TheScreenFollowsTheCurrentOrder) {
    auto order = [](int number, const char* type, const char* delivery, const char* imported) {
        return SeedRow{"PEDIDOS",
                       kInterface,
                       {{"ESTACAO", "01"},
                        {"NPEDIDO", number},
                        {"TIPOPEDIDO", type},
                        {"CODENTREGA", delivery},
                        {"IMPORTADO", imported}}};
    };
    CreateModules({order(1, "Orçam", "US", "R"), order(2, "Cancel", "LOJA", "T"),
                   order(3, "Remanej", "US", "R")});
    OpenWorkAreaOrders();
    const QString all = "SetOrderTypeChoices(Pedido,Orçam,Cancel,Repos,Remanej)";
    const QStringList expected[] = {
        {"ShowDeliveryPlace(0)", "SetOrderTypeChoices(Cancel)", "ShowOrderNumber(01.2)",
         "ShowOrderState", "DisableOrderFields"},
        // A type outside the list leaves the choices as they were.
        {"ShowDeliveryPlace(1)", "ShowOrderNumber(01.3)", "ShowOrderState", "EnableOrderFields"},
    };
    EXPECT_TRUE(rulesScreen_.calls.contains(all));
    for (const QStringList& calls : expected) {
        rulesScreen_.calls.clear();
        dm2_->PEDIDOS.Next();
        EXPECT_EQ(rulesScreen_.calls, calls);
    }
}

// The first order of an empty work area is shown from its start, as any other new order.
TEST_F(RulesTest, TheScreenShowsTheFirstOrderBeforeItsFirstPost) {
    CreateModules({{"PADRAO", kInterface, {{"TIPOPEDIDO", "Pedido"}}}});
    OpenWorkAreaOrders();
    rulesScreen_.calls.clear();
    dm2_->PEDIDOS.Append();
    ASSERT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(rulesScreen_.calls.contains("ShowOrderNumber(01.1)"));
    EXPECT_TRUE(rulesScreen_.calls.contains("ShowOrderState"));
}

TEST_F(RulesTest, ANewOrderTakesTheDefaultAgreementWithItsSurcharge) {
    ChangeSettings([&](SiteSettings& s) { s.DefaultAgreementName = "SAUDE MAIS"; });
    CreateModules({{"PADRAO", kInterface, {{"TIPOPEDIDO", "Pedido"}}},
                   {"CONVENIO",
                    kCentral,
                    {{"CODIGOCONVENIO", 1}, {"CONVENIO", "SAUDE MAIS"}, {"ACRESCPERC", 12.5}}}});
    OpenWorkAreaOrders();
    dm2_->PEDIDOS.Append();
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("CONVENIO").AsString(), "SAUDE MAIS");
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("ACRESCPERC").AsFloat(), 12.5);
    EXPECT_FALSE(dm4_->Convenios.Active());
}
