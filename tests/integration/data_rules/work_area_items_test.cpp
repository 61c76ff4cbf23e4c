#include "data/rules/new_order.h"
#include "data/rules/work_area_state.h"
#include "platform/text_file.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

SeedRow Item(int order, const char* product, int line) {
    return {"ITENS",
            kInterface,
            {{"ESTACAO", "01"},
             {"NPEDIDO", order},
             {"CODPROD", product},
             {"NUMLOTEMEDICAM", "."},
             {"ORDEM", line}}};
}

SeedRow Order(int number, const char* type = "Pedido") {
    return {"PEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", number}, {"TIPOPEDIDO", type}}};
}

}  // namespace

TEST_F(RulesTest, ANewItemTakesTheNextLineAndTheItemDefaults) {
    struct Case {
        const char* name;
        std::vector<SeedRow> items;
        bool search;
        int line;
        bool entryOpened;
    };
    const Case cases[] = {
        {"after the last line",
         {Item(7, "A", 1), Item(7, "B", 4), Item(8, "C", 9)},
         false,
         5,
         true},
        {"first item", {Item(8, "C", 9)}, false, 1, true},
        {"from the order search", {Item(7, "A", 2)}, true, 3, false},
    };
    CreateModules({Order(7), Order(8)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reseed({"ITENS"}, c.items);
        rulesScreen_.orderSearch = c.search;
        OpenWorkAreaOrders();
        rulesScreen_.calls.clear();
        TClientDataSet& items = dm2_->ITENS;
        items.Append();
        const std::pair<const char*, QVariant> expected[] = {
            {"ESTACAO", "01"},
            {"NPEDIDO", 7},
            {"CODPROD", "0000000000000"},
            {"NUMLOTEMEDICAM", "."},
            {"ORDEM", c.line},
            {"QDE", 1.0},
            {"LABORATORIO", "Almoxarifado"},
        };
        for (const auto& [column, value] : expected)
            EXPECT_EQ(items.FieldByName(column).Value(), value) << column;
        EXPECT_EQ(rulesScreen_.calls.contains("OpenProductEntry"), c.entryOpened);
        EXPECT_TRUE(WorkArea().HeaderChanged);
        EXPECT_TRUE(WorkArea().OrderChanged);
        items.Cancel();
        dm2_->PEDIDOS.Close();
    }
}

// An item the product entry refused gets no defaults and is removed with the order's other
// blank items.
TEST_F(RulesTest, AnItemTheProductEntryRefusedGetsNoDefaults) {
    CreateModules({Order(7)});
    rulesScreen_.productRefused = true;
    OpenWorkAreaOrders();
    dm2_->ITENS.Append();
    EXPECT_EQ(dm2_->ITENS.RecordCount(), 0);
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS"), 0);
}

// A new order reaches the work area with its first item: a program ended right after the item
// leaves the order with it, never the item alone for the next order of that number. Should
// the item fail, the order is saved alone and the item waits for the next save.
TEST_F(RulesTest, ANewOrderIsSavedWithItsFirstItemAndNeverAfterIt) {
    CreateModules({Order(7), {"PADRAO", kInterface, {{"TIPOPEDIDO", "Pedido"}}}});
    writeLines(ProgramPath("qdemaxped.txt"), {"1000"});
    OpenWorkAreaOrders();
    const auto addItem = [this](const char* description) {
        TClientDataSet& items = dm2_->ITENS;
        items.Append();
        items.FieldByName("DESCRICAO").SetAsString(description);
        items.Post();
    };
    const QString orderAndItems =
        "select P.NPEDIDO, (select count(*) from ITENS I where I.ESTACAO = P.ESTACAO and "
        "I.NPEDIDO = P.NPEDIDO) from PEDIDOS P where P.NPEDIDO > 7 order by 1";

    AppendNewOrder(dm2_->PEDIDOS);
    ASSERT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 8);
    EXPECT_TRUE(Rows(kInterface, orderAndItems).isEmpty());
    addItem("DIPIRONA");
    EXPECT_EQ(Rows(kInterface, orderAndItems), QStringList{"8 1"});
    EXPECT_NE(dm2_->PEDIDOS.State(), TDataSetState::dsInsert);

    Execute(kInterface, "create exception ITEM_RECUSADO 'item recusado'");
    Execute(kInterface,
            "create trigger ITENS_RECUSA for ITENS before insert as begin if (new.DESCRICAO = "
            "'RECUSADO') then exception ITEM_RECUSADO; end");
    AppendNewOrder(dm2_->PEDIDOS);
    ASSERT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 9);
    EXPECT_THROW(addItem("RECUSADO"), EDatabaseError);
    EXPECT_EQ(Rows(kInterface, orderAndItems), (QStringList{"8 1", "9 0"}));
    EXPECT_EQ(Count(kInterface,
                    "select count(*) from ITENS I where not exists (select 1 from "
                    "PEDIDOS P where P.ESTACAO = I.ESTACAO and P.NPEDIDO = "
                    "I.NPEDIDO)"),
              0);
}

// Items of an order that another program has taken out of the work area (closed it, say) are
// refused rather than left there without it.
TEST_F(RulesTest, ItemsOfAnOrderGoneFromTheWorkAreaAreNotSaved) {
    CreateModules({Order(7)});
    OpenWorkAreaOrders();
    Execute(kInterface, "delete from PEDIDOS where NPEDIDO = 7");
    TClientDataSet& items = dm2_->ITENS;
    items.Append();
    items.FieldByName("DESCRICAO").SetAsString("DIPIRONA");
    try {
        items.Post();
        ADD_FAILURE() << "the item was taken";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(),
                  "Os itens do pedido 01.7 não foram gravados porque o pedido não está gravado "
                  "na área de trabalho.");
    }
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS"), 0);
}

// Deleting an order of the work area takes its items and its delivery, and only those.
TEST_F(RulesTest, DeletingAWorkAreaOrderTakesItsItemsAndDelivery) {
    CreateModules({Order(7),
                   Order(8),
                   Item(7, "A", 1),
                   Item(7, "B", 2),
                   Item(8, "C", 1),
                   {"ENTREGAR", kInterface, {{"ESTACAO", "01"}, {"PEDIDO", 7}}},
                   {"ENTREGAR", kInterface, {{"ESTACAO", "01"}, {"PEDIDO", 8}}}});
    OpenWorkAreaOrders();
    dm2_->PEDIDOS.Delete();
    EXPECT_EQ(Count(kInterface, "select count(*) from PEDIDOS"), 1);
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS where NPEDIDO = 7"), 0);
    EXPECT_EQ(Count(kInterface, "select count(*) from ENTREGAR where PEDIDO = 7"), 0);
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS where NPEDIDO = 8"), 1);
    EXPECT_EQ(Count(kInterface, "select count(*) from ENTREGAR where PEDIDO = 8"), 1);
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 8);
}

// A posted order of the station leaves its delivery time and deliverer for the next, and the
// screen takes the colour of its type.
TEST_F(RulesTest, APostedOrderLeavesItsDefaultsAndColours) {
    ChangeSettings([&](SiteSettings& s) { s.ScreenBackgroundColour = 555; });
    CreateModules({Order(7),
                   {"PADRAO", kInterface, {{"RECEBIDOPOR", "JOAO"}}},
                   {"CONFIG", kInterface, {{"CORFUNDO", 111}, {"COR", 222}}}});
    EXPECT_EQ(WorkArea().ScreenBackground, 555);
    writeLines(ProgramPath("qdemaxped.txt"), {"1000"});
    OpenWorkAreaOrders();
    TClientDataSet& orders = dm2_->PEDIDOS;
    struct Case {
        const char* type;
        int background;
    };
    const Case cases[] = {{"Pedido", 111}, {"Repos", 222}, {"Orçam", int(0xFF00000Fu)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        rulesScreen_.calls.clear();
        orders.Edit();
        orders.FieldByName("TIPOPEDIDO").SetAsString(c.type);
        orders.FieldByName("ENTREGUEPOR").SetAsString("PAULO");
        orders.FieldByName("HORAENTREGA").SetValue(QTime(16, 0));
        orders.Post();
        EXPECT_EQ(WorkArea().ScreenBackground, c.background);
        EXPECT_FALSE(WorkArea().HeaderChanged);
    }
    EXPECT_EQ(Count(kInterface,
                    "select count(*) from PADRAO where ENTREGUEPOR = 'PAULO' and "
                    "HORAENTREGA = '16:00:00'"),
              1);

    // After a health unit was taken from the dialog's list, nothing of that is touched.
    rulesScreen_.healthUnitChosen = true;
    WorkArea().HeaderChanged = true;
    WorkArea().OrderChanged = false;
    WorkArea().ScreenBackground = 0;
    rulesScreen_.calls.clear();
    orders.Edit();
    orders.FieldByName("ENTREGUEPOR").SetAsString("RITA");
    orders.Post();
    EXPECT_TRUE(rulesScreen_.calls.isEmpty());
    EXPECT_EQ(WorkArea().ScreenBackground, 0);
    EXPECT_TRUE(WorkArea().OrderChanged);
    EXPECT_TRUE(WorkArea().HeaderChanged);
    EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO where ENTREGUEPOR = 'PAULO'"), 1);
}

// The seller found for the login becomes the receiver of the next orders. Without one, the
// first order posted leaves its deliverer, who is remembered in the seller's place and so
// becomes the receiver from the next post on.
TEST_F(RulesTest, APostedOrderLeavesItsReceiverAndDeliverer) {
    struct Case {
        const char* what;
        const char* seller;
        const char* afterFirst;
        const char* afterSecond;
    };
    const Case cases[] = {
        {"no seller for the login", "", "JOAO/PAULO", "PAULO/PAULO"},
        {"a seller for the login", "MARIA", "MARIA/ANA", "MARIA/ANA"},
    };
    CreateModules({Order(7)});
    writeLines(ProgramPath("qdemaxped.txt"), {"1000"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reseed({"PADRAO"},
               {{"PADRAO", kInterface, {{"RECEBIDOPOR", "JOAO"}, {"ENTREGUEPOR", "ANA"}}}});
        OpenWorkAreaOrders();
        WorkArea().RememberedSeller = c.seller;
        QStringList defaults;
        for (const char* deliverer : {"PAULO", "RITA"}) {
            dm2_->PEDIDOS.Edit();
            dm2_->PEDIDOS.FieldByName("ENTREGUEPOR").SetAsString(deliverer);
            dm2_->PEDIDOS.Post();
            dm2_->Padrao.Open();
            defaults << dm2_->Padrao.FieldByName("RECEBIDOPOR").AsString() + "/" +
                            dm2_->Padrao.FieldByName("ENTREGUEPOR").AsString();
            dm2_->Padrao.Close();
        }
        EXPECT_EQ(defaults, (QStringList{c.afterFirst, c.afterSecond}));
    }
}

// While the stock panel shows, the current item lists the batches of its product in stock,
// soonest to expire first.
TEST_F(RulesTest, TheStockPanelListsTheBatchesOfTheCurrentItem) {
    auto batch = [](const char* code, const char* lot, const char* situation, QDate expiry) {
        return SeedRow{"ESTLOTE",
                       kCentral,
                       {{"DESCRICAO", "X"},
                        {"CODIGO", code},
                        {"LOTE", lot},
                        {"FORNECEDOR", "F"},
                        {"LABORATORIO", "Almoxarifado"},
                        {"SITUACAO", situation},
                        {"VALIDADE", expiry}}};
    };
    CreateModules({Order(7), Item(7, "A", 1), batch("A", "L1", "Estoque", QDate(2027, 5, 1)),
                   batch("A", "L2", "Estoque", QDate(2026, 9, 1)),
                   batch("A", "L3", "Vencido", QDate(2026, 1, 1)),
                   batch("B", "L4", "Estoque", QDate(2026, 8, 1))});
    rulesScreen_.stockList = true;
    OpenWorkAreaOrders();
    TClientDataSet& batches = dm_->EstLote;
    ASSERT_TRUE(batches.Active());
    QStringList lots;
    for (batches.First(); !batches.Eof(); batches.Next())
        lots << batches.FieldByName("LOTE").AsString();
    EXPECT_EQ(lots, (QStringList{"L2", "L1"}));
}
