/*
 * Runs each cashier case against the same three TABCAIXA shifts. Before each pass the station's
 * configured cashier is reseeded in CONFIG, the in-memory StationCashier is cleared, and an answer
 * is scripted only where the question must be asked. After AppendNewOrder the test checks CAIXA
 * and CAIXAQ of the new order, the cashier left in CONFIG and the one left in
 * WorkArea().StationCashier. A last step turns ShowCashierFields off and expects no cashier.
 */
#include "data/rules/new_order.h"
#include "data/rules/work_area_state.h"
#include "platform/text_file.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

// At 09:30 with ANA on duty from 08:00, BETO from 10:00 and CARLA from 13:00, a new order takes
// the station's cashier when no other comes on duty sooner, and otherwise the user chooses.
TEST_F(RulesTest, CashierOfANewOrder) {
    const QString question =
        "O caixa está fora do horário previsto na tabela de Operadores de Caixa. Deseja criar o "
        "pedido com esse mesmo Caixa?";
    struct Case {
        const char* name;
        const char* configured;
        std::optional<int> answer;
        const char* orderCashier;
        const char* storedCashier;
        const char* stationAfter;
    };
    // Only BETO as the configured cashier asks nothing. Keeping CARLA or ANA leaves CONFIG as it
    // was and StationCashier empty, while answering no, or having no cashier, stores BETO in both.
    const Case cases[] = {
        {"the station's cashier comes on duty next", "BETO", std::nullopt, "BETO", "BETO", "BETO"},
        {"kept though another comes sooner", "CARLA", mrYes, "CARLA", "CARLA", ""},
        {"changed to the one who comes sooner", "CARLA", mrNo, "BETO", "BETO", "BETO"},
        {"a shift already begun", "ANA", mrYes, "ANA", "ANA", ""},
        {"no cashier yet", "", mrNo, "BETO", "BETO", "BETO"},
    };
    ChangeSettings([&](SiteSettings& s) { s.ShowCashierFields = true; });
    auto cashier = [](const char* name, QTime time) {
        return SeedRow{"TABCAIXA", kCentral, {{"CAIXA", name}, {"HORARIO", time}}};
    };
    CreateModules({cashier("ANA", QTime(8, 0)),
                   cashier("BETO", QTime(10, 0)),
                   cashier("CARLA", QTime(13, 0)),
                   {"PADRAO", kInterface, {{"TIPOPEDIDO", "Pedido"}}}});
    // The limit file is written so the open-order limit never refuses the append.
    writeLines(ProgramPath("qdemaxped.txt"), {"1000"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_ = ScriptedPrompts();
        if (c.answer)
            prompts_.answer(*c.answer, question);
        Reseed({"CONFIG"}, {{"CONFIG", kInterface, {{"CAIXA", c.configured}}}});
        // Cleared so a cashier kept in memory by the previous case does not decide this one.
        WorkArea().StationCashier.clear();
        OpenWorkAreaOrders();
        AppendNewOrder(dm2_->PEDIDOS);
        // The question is asked exactly in the cases that script an answer.
        EXPECT_EQ(prompts_.records().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(dm2_->PEDIDOS.FieldByName("CAIXA").AsString(), c.orderCashier);
        EXPECT_EQ(dm2_->PEDIDOS.FieldByName("CAIXAQ").AsString(), c.orderCashier);
        EXPECT_EQ(
            Count(kInterface,
                  QString("select count(*) from CONFIG where CAIXA = '%1'").arg(c.storedCashier)),
            1);
        EXPECT_EQ(WorkArea().StationCashier, c.stationAfter);
        dm2_->PEDIDOS.Cancel();
        dm2_->PEDIDOS.Close();
    }
    // Without the cashier fields no cashier is chosen.
    ChangeSettings([&](SiteSettings& s) { s.ShowCashierFields = false; });
    OpenWorkAreaOrders();
    AppendNewOrder(dm2_->PEDIDOS);
    EXPECT_TRUE(dm2_->PEDIDOS.FieldByName("CAIXA").IsNull());
}
