/*
 * Tests the central database's rules through the dataset modules: cascading deletes of an order
 * and of a formula, the order search following the current order, the delivery state and daily
 * capacity on posting, numbering of new health units and receivables, and master-detail links of
 * formulas and receivables. Each test seeds rows with CreateModules, opens datasets through the
 * module, and drives them with Append, Edit, Post, Delete and Next. It then checks the result with
 * counts run on the database and with the scripted prompts. The fixture's Rows overload counts one
 * order's rows in any table, keying ENTREGAR by PEDIDO instead of NPEDIDO.
 */
#include "data/rules/central_rules.h"
#include "data/rules/sql_helpers.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

// Builds one order with two formulas, two items and a delivery: formula 1 has one component and
// formula 2 has two. All rows share station 01 and the order number.
std::vector<SeedRow> OrderWithDetails(int number) {
    // Every row starts with ESTACAO and the order's column, then the extra values; ENTREGAR keys
    // its order as PEDIDO, the other tables as NPEDIDO.
    auto key = [number](const char* table, std::vector<std::pair<const char*, QVariant>> more) {
        SeedRow row{table, kCentral, {{"ESTACAO", "01"}}};
        row.values.emplace_back(
            QLatin1String(table) == QLatin1String("ENTREGAR") ? "PEDIDO" : "NPEDIDO", number);
        row.values.insert(row.values.end(), more.begin(), more.end());
        return row;
    };
    return {key("PEDIDOS", {{"TIPOPEDIDO", "Pedido"}}),
            key("PEDIFORM", {{"NFORMULA", 1}}),
            key("PEDIFORM", {{"NFORMULA", 2}}),
            key("COMPEDID", {{"NFORMULA", 1}, {"COMPONENTE", "CAFEINA"}}),
            key("COMPEDID", {{"NFORMULA", 2}, {"COMPONENTE", "CAFEINA"}}),
            key("COMPEDID", {{"NFORMULA", 2}, {"COMPONENTE", "AMIDO"}}),
            key("ITENS", {{"CODPROD", "789100"}, {"NUMLOTEMEDICAM", "L1"}}),
            key("ITENS", {{"CODPROD", "789100"}, {"NUMLOTEMEDICAM", "L2"}}),
            key("ENTREGAR", {{"NOME", "ANA"}})};
}

class CentralTest : public RulesTest {
  protected:
    void OpenCentralOrders() {
        // Ordered by NPEDIDO, so order 5 comes first and Next moves to order 6.
        dm_->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM", dm_->SQLDS_Pedidos) +
                                          " from PEDIDOS order by NPEDIDO");
        dm_->PEDIDOS.Open();
    }
    // The formulas of order 01.5, each showing its components.
    void OpenFormulasOfOrder5() {
        // ESTACAO and NPEDIDO fill the query's parameters, limiting the formula list to order
        // 01.5.
        TParams key;
        key.SetValue("ESTACAO", "01");
        key.SetValue("NPEDIDO", 5);
        ReopenDetail(dm_->PEDIFORM,
                     "select " + DesignedColumns("TDM", dm_->SQLDS_Pediform) +
                         " from PEDIFORM where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO order "
                         "by NFORMULA",
                     key);
    }
    // Declaring Rows here hides the fixture's Rows(database, query) overload, which is why a later
    // test calls RulesTest::Rows explicitly.
    int Rows(const char* table, int order) {
        const char* column =
            QLatin1String(table) == QLatin1String("ENTREGAR") ? "PEDIDO" : "NPEDIDO";
        return Count(
            kCentral,
            QString("select count(*) from %1 where %2 = %3").arg(table, column).arg(order));
    }
};

}  // namespace

// Deleting an order takes every formula with its components, the items and the delivery,
// whichever formula the list was on; another order keeps all of its own.
TEST_F(CentralTest, DeletingAnOrderTakesAllItsDetails) {
    std::vector<SeedRow> rows = OrderWithDetails(5);
    const std::vector<SeedRow> other = OrderWithDetails(6);
    rows.insert(rows.end(), other.begin(), other.end());
    CreateModules(rows);
    OpenCentralOrders();
    OpenFormulasOfOrder5();
    // Last puts the formula list on formula 2, so COMPEDID shows its two components; the delete
    // must still take formula 1's component too.
    dm_->PEDIFORM.Last();
    ASSERT_EQ(dm_->COMPEDID.RecordCount(), 2);
    ASSERT_EQ(dm_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 5);
    // Both orders share station 01, so the loop below checks that the delete keyed on order 5
    // alone.
    dm_->PEDIDOS.Delete();
    for (const char* table : {"PEDIDOS", "PEDIFORM", "COMPEDID", "ITENS", "ENTREGAR"}) {
        EXPECT_EQ(Rows(table, 5), 0) << table;
        EXPECT_GT(Rows(table, 6), 0) << table;
    }
    EXPECT_TRUE(dm_->PEDIFORM.IsEmpty());
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join("|").toStdString();
}

// Formula 2 holds two of the three components and formula 1 holds one, so exactly one component
// and one formula must remain.
TEST_F(CentralTest, DeletingAFormulaTakesOnlyItsComponents) {
    CreateModules(OrderWithDetails(5));
    OpenFormulasOfOrder5();
    dm_->PEDIFORM.Last();
    dm_->PEDIFORM.Delete();
    EXPECT_EQ(Count(kCentral, "select count(*) from COMPEDID where NFORMULA = 2"), 0);
    EXPECT_EQ(Count(kCentral, "select count(*) from COMPEDID where NFORMULA = 1"), 1);
    EXPECT_EQ(Count(kCentral, "select count(*) from PEDIFORM"), 1);
}

// The order search shows the items and the delivery of the order it is on.
TEST_F(CentralTest, TheOrderSearchFollowsTheCurrentOrder) {
    std::vector<SeedRow> rows = OrderWithDetails(5);
    // Order 6 gets one item and no delivery, so following it must empty ENTREGAR.
    rows.push_back({"PEDIDOS", kCentral, {{"ESTACAO", "01"}, {"NPEDIDO", 6}}});
    rows.push_back(
        {"ITENS",
         kCentral,
         {{"ESTACAO", "01"}, {"NPEDIDO", 6}, {"CODPROD", "555"}, {"NUMLOTEMEDICAM", "L9"}}});
    CreateModules(rows);
    // With orderSearch set on the screen, ITENS and ENTREGAR are expected to follow PEDIDOS.
    rulesScreen_.orderSearch = true;
    OpenCentralOrders();
    EXPECT_EQ(dm_->ITENS.RecordCount(), 2);
    EXPECT_EQ(dm_->ENTREGAR.FieldByName("NOME").AsString(), "ANA");
    dm_->PEDIDOS.Next();
    EXPECT_EQ(dm_->ITENS.RecordCount(), 1);
    EXPECT_EQ(dm_->ITENS.FieldByName("CODPROD").AsString(), "555");
    EXPECT_TRUE(dm_->ENTREGAR.IsEmpty());
}

TEST_F(CentralTest, PostingAnOrderSetsItsDeliveryStateAndWatchesTheCapacity) {
    // 13 June 2026 is a Saturday; a quote with 50 formulas due that day already equals the
    // capacity of 50.
    const QDate saturday(2026, 6, 13);
    ChangeSettings([&](SiteSettings& s) { s.DailyFormulaCapacity = 50; });
    CreateModules({{"PADRAO", kInterface, {{"DATAENTREGA", saturday}}},
                   {"PEDIDOS",
                    kCentral,
                    {{"ESTACAO", "01"},
                     {"NPEDIDO", 1},
                     {"TIPOPEDIDO", "Orçam"},
                     {"QDEFORMULAS", 50},
                     {"DATAENTREGA", saturday}}}});
    SetWorkingDeliveryDate(saturday);
    OpenCentralOrders();
    TClientDataSet& orders = dm_->PEDIDOS;
    orders.Edit();
    orders.FieldByName("SITENTREGA").SetAsString("P0");
    orders.Post();
    EXPECT_EQ(orders.FieldByName("SITENTREGA").AsString(), "P0");  // a quote is not delivered
    EXPECT_TRUE(prompts_.texts().isEmpty());

    orders.Edit();
    // Once it becomes an order, its 50 formulas reach the capacity, so P1 is set, a warning shows,
    // and the expected next delivery date is 15 June, written to PADRAO as well.
    orders.FieldByName("TIPOPEDIDO").SetAsString("Pedido");
    orders.Post();
    EXPECT_EQ(Count(kCentral, "select count(*) from PEDIDOS where SITENTREGA = 'P1'"), 1);
    EXPECT_EQ(prompts_.texts(),
              QStringList{"ATENÇÃO: Foi atingida a capacidade de manipulação (50 fórmulas) para "
                          "entrega na data 13/06/26.\rA Data de Entrega dos próximos pedidos será "
                          "15/06/26"});
    EXPECT_EQ(WorkingDeliveryDate(), QDate(2026, 6, 15));
    EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO where DATAENTREGA = '2026-06-15'"), 1);
}

namespace {

// TIPO 5 marks the rows the tests treat as health units.
SeedRow Client(const char* station, int code, int type) {
    return SeedRow{"CLIENTES",
                   kCentral,
                   {{"ESTACAO", station}, {"CODIGO", code}, {"NOME", "X"}, {"TIPO", type}}};
}

}  // namespace

// A new health unit takes the code after the largest among the health units, of any station,
// and goes to station 01.
TEST_F(CentralTest, ANewHealthUnitIsNumberedAmongTheHealthUnits) {
    // Among the type-5 clients the largest code is 20, at station 02; code 4 is type 1 and does
    // not count, so the first new unit gets 21.
    CreateModules({Client("01", 3, 5), Client("01", 4, 1), Client("02", 20, 5)});
    rulesScreen_.attendant = "CLARA";
    struct Case {
        const char* area;
        const char* status;
    };
    // Servidor and Única save STATUS "A", while Estação leaves it empty, which the count reads
    // through coalesce.
    const Case cases[] = {{"Servidor", "A"}, {"Única", "A"}, {"Estação", ""}};
    TClientDataSet& clients = dm_->CLIENTES;
    clients.Open();
    // Each Post adds a health unit, so each next Append's code is one higher.
    int expected = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        ChangeSettings([&](SiteSettings& s) { s.SystemArea = c.area; });
        clients.Append();
        EXPECT_EQ(clients.FieldByName("CODIGO").AsInteger(), expected);
        EXPECT_EQ(clients.FieldByName("ESTACAO").AsString(), "01");
        EXPECT_EQ(clients.FieldByName("ATENDENTE").AsString(), "CLARA");
        clients.FieldByName("NOME").SetAsString("UBS " + QString::number(expected));
        clients.FieldByName("TIPO").SetAsInteger(5);
        clients.Post();
        // DATAULTIMALTERACAO is the fixed clock's today, 10 June 2026.
        EXPECT_EQ(Count(kCentral, QString("select count(*) from CLIENTES where CODIGO = %1 and "
                                          "coalesce(STATUS, '') = '%2' and "
                                          "DATAULTIMALTERACAO = '2026-06-10'")
                                      .arg(expected)
                                      .arg(c.status)),
                  1);
        ++expected;
    }
}

// A code another client holds, or another program gave a unit since it was read, is never
// handed out again: the unit takes the next free code of station 01 and is saved with it.
TEST_F(CentralTest, AHealthUnitCodeIsNeverHandedOutTwice) {
    // The only health unit has code 3, so Append offers 4 even though a type-1 client already
    // holds it.
    CreateModules({Client("01", 3, 5), Client("01", 4, 1)});
    TClientDataSet& clients = dm_->CLIENTES;
    clients.Open();
    clients.Append();
    ASSERT_EQ(clients.FieldByName("CODIGO").AsInteger(), 4);
    // Another program takes code 5 after the read; with 4 and 5 both taken, Post saves the unit as
    // 6.
    Execute(kCentral,
            "insert into CLIENTES (ESTACAO, CODIGO, NOME, TIPO) values ('01', 5, "
            "'OUTRA UBS', 5)");
    clients.FieldByName("NOME").SetAsString("UBS NOVA");
    clients.FieldByName("TIPO").SetAsInteger(5);
    clients.Post();
    EXPECT_EQ(RulesTest::Rows(kCentral,
                              "select CODIGO, NOME from CLIENTES where ESTACAO = '01' order by 1"),
              (QStringList{"3 X", "4 X", "5 OUTRA UBS", "6 UBS NOVA"}));
    // No pending changes remain, so the unit was applied with its new code.
    EXPECT_EQ(clients.ChangeCount(), 0);
}

// A receivable is numbered when it is inserted; an edit keeps its number and its instalments.
TEST_F(CentralTest, AReceivableKeepsItsNumberWhenEdited) {
    // The existing receivable 41 sits at station 03; the new one still defaults to station 01 and
    // nature "R", and gets 42 when posted.
    CreateModules({{"CONTASPR", kCentral, {{"CODIGOCPR", 41}, {"ESTACAO", "03"}}}});
    TClientDataSet& receivables = dm_->CONTASPR;
    receivables.Open();
    receivables.Append();
    EXPECT_EQ(receivables.FieldByName("ESTACAO").AsString(), "01");
    EXPECT_EQ(receivables.FieldByName("NATUREZA").AsString(), "R");
    receivables.FieldByName("DESCRICAO").SetAsString("SINAL");
    receivables.Post();
    // The registration date and time come from the fixed clock.
    EXPECT_EQ(Count(kCentral,
                    "select count(*) from CONTASPR where CODIGOCPR = 42 and "
                    "DATAREGISTRO = '2026-06-10' and HORAREGISTRO = '09:30:00'"),
              1);
    // An instalment is tied to 42, so the edit below must keep both the number and this row.
    Execute(kCentral,
            "insert into PARCELAS (CODIGOPARC, CODIGOCPR, ESTACAO, NPEDIDO, NUMPARCELA) values "
            "(1, 42, '01', 0, 1)");
    ASSERT_TRUE(receivables.Locate("CODIGOCPR", {42}));
    receivables.Edit();
    receivables.FieldByName("DESCRICAO").SetAsString("SINAL DO PEDIDO");
    receivables.Post();
    EXPECT_EQ(Count(kCentral,
                    "select count(*) from CONTASPR where CODIGOCPR = 42 and "
                    "DESCRICAO = 'SINAL DO PEDIDO'"),
              1);
    // Still two receivables, so the edit did not insert a copy.
    EXPECT_EQ(Count(kCentral, "select count(*) from CONTASPR"), 2);

    // Deleting the receivable also removes its instalment.
    receivables.Delete();
    EXPECT_EQ(Count(kCentral, "select count(*) from PARCELAS"), 0);
}

// A formula shows its own components in their order, and a receivable its own instalments.
TEST_F(CentralTest, FormulasAndReceivablesShowTheirOwnDetails) {
    // The components' ORDEM runs against their codes, so a list ordered by ORDEM gives CALENDULA
    // before ARNICA.
    auto component = [](int code, int formula, const char* name, int order) {
        return SeedRow{"COMPFORM",
                       kCentral,
                       {{"CODIGOCF", code},
                        {"CODIGOFORM", formula},
                        {"CODIGOCOMP", name},
                        {"ORDEM", order},
                        {"DATAHORA", QDateTime(QDate(2026, 6, 1), QTime(8, 0))}}};
    };
    auto instalment = [](int code, int receivable) {
        return SeedRow{"PARCELAS",
                       kCentral,
                       {{"CODIGOPARC", code},
                        {"CODIGOCPR", receivable},
                        {"ESTACAO", "01"},
                        {"NPEDIDO", 0},
                        {"NUMPARCELA", code}}};
    };
    CreateModules({{"FORMULAS", kCentral, {{"CODIGOFORM", 1}, {"FORMULA", "FAO"}}},
                   {"FORMULAS", kCentral, {{"CODIGOFORM", 2}, {"FORMULA", "GEL"}}},
                   component(1, 1, "ARNICA", 2),
                   component(2, 1, "CALENDULA", 1),
                   component(3, 2, "CARBOPOL", 1),
                   {"CONTASPR", kCentral, {{"CODIGOCPR", 1}, {"ESTACAO", "01"}}},
                   {"CONTASPR", kCentral, {{"CODIGOCPR", 2}, {"ESTACAO", "01"}}},
                   instalment(1, 1),
                   instalment(2, 1),
                   instalment(3, 2)});
    // Walks the detail from First to Eof and collects one column, showing only the rows linked to
    // the current master.
    auto codes = [](TClientDataSet& detail, const char* column) {
        QStringList values;
        for (detail.First(); !detail.Eof(); detail.Next())
            values << detail.FieldByName(column).AsString();
        return values;
    };
    dm_->Formulas.Open();
    EXPECT_EQ(codes(dm_->CompForm, "CODIGOCOMP"), (QStringList{"CALENDULA", "ARNICA"}));
    dm_->Formulas.Next();
    EXPECT_EQ(codes(dm_->CompForm, "CODIGOCOMP"), QStringList{"CARBOPOL"});

    // Ordered by CODIGOCPR, so receivable 1 is current first and Next moves to 2.
    dm_->SQLDS_ContasPR.SetCommandText("select " + DesignedColumns("TDM", dm_->SQLDS_ContasPR) +
                                       " from CONTASPR order by CODIGOCPR");
    dm_->CONTASPR.Open();
    EXPECT_EQ(codes(dm_->Parcelas, "CODIGOPARC"), (QStringList{"1", "2"}));
    dm_->CONTASPR.Next();
    EXPECT_EQ(codes(dm_->Parcelas, "CODIGOPARC"), QStringList{"3"});
    EXPECT_TRUE(prompts_.texts().isEmpty());
}
