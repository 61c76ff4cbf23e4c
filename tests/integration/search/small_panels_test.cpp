/*
 * Checks three small panels of the search screen against a seeded work area. The first is the
 * order-colour panel, which writes CONFIG and the in-memory order colour. The second is the batch
 * panel, which copies a chosen ESTLOTE row into the current ITENS record. The last are the stock
 * and credit notices, which close on their own buttons. The fixture seeds one CONFIG row, one
 * order with one item and one central batch for product P1. Each test reads its results back
 * through the data modules dm_ and dm2_.
 */
#include "ui/search/small_panels.h"
#include "data/rules/work_area_state.h"
#include "tests/integration/data_rules/rules_fixture.h"
#include "tests/support/widget_application.h"
#include "ui/search/order_colour.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::WidgetApplication;
using velkoran::testing::RulesTest;

namespace {

class SmallPanelsTest : public RulesTest {
  protected:
    void SetUp() override {
        // A widget application has to exist before the panels and frames the tests build.
        WidgetApplication();
        // The item's batch "." is overwritten by the batch test, and CONFIG's COR of 222 matches
        // the order colour the colour test starts from.
        CreateModules({
            {"CONFIG", kInterface, {{"CORFUNDO", 111}, {"COR", 222}}},
            {"PEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", 1}, {"TIPOPEDIDO", "Pedido"}}},
            {"ITENS",
             kInterface,
             {{"ESTACAO", "01"},
              {"NPEDIDO", 1},
              {"CODPROD", "P1"},
              {"DESCRICAO", "DIPIRONA"},
              {"NUMLOTEMEDICAM", "."},
              {"ORDEM", 1}}},
            {"ESTLOTE",
             kCentral,
             {{"CODIGO", "P1"},
              {"DESCRICAO", "DIPIRONA"},
              {"LOTE", "L9"},
              {"FORNECEDOR", "FORN9"},
              {"LABORATORIO", "Almoxarifado"},
              {"SITUACAO", "Estoque"}}},
        });
    }

    // Compared with colour integers below, so the result is the stored value of the column in the
    // single CONFIG row.
    int Stored(const char* column) {
        return Count(kInterface, QStringLiteral("select %1 from CONFIG").arg(column));
    }
};

// The colour goes to CORFUNDO for orders, COR for replacements and cancellations, as the
// framework's 0x00BBGGRR integer; other types only paint the panel.
TEST_F(SmallPanelsTest, OrderPanelColourIsStoredByOrderType) {
    struct Case {
        const char* type;
        QColor colour;
        int background;
        int order;
    };
    // Cases run in order and build on each other: red 0x12, green 0x34, blue 0x56 packs as
    // 0x563412 into CORFUNDO, and only the order type writes it, so later rows keep it; Repos
    // gives 0x0100AA, Cancel overwrites it with 0x00FF00, and Orçam leaves Cancel's value in COR.
    const Case cases[] = {
        {"Pedido", QColor(0x12, 0x34, 0x56), 0x563412, 222},
        {"Repos", QColor(0xAA, 0x00, 0x01), 0x563412, 0x0100AA},
        {"Cancel", QColor(0x00, 0xFF, 0x00), 0x563412, 0x00FF00},
        {"Orçam", QColor(0x01, 0x02, 0x03), 0x563412, 0x00FF00},
    };
    QFrame panel;
    // Matches CONFIG's COR so that the first case, which leaves the order colour alone, finds 222.
    WorkArea().OrderColour = 222;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ApplyOrderPanelColour(panel, *dm2_, QString::fromUtf8(c.type), c.colour);
        EXPECT_EQ(panel.palette().color(QPalette::Window), c.colour);
        EXPECT_EQ(Stored("CORFUNDO"), c.background);
        EXPECT_EQ(Stored("COR"), c.order);
        // The replacement colour holds for the rest of the run; CONFIG is not read again.
        EXPECT_EQ(WorkArea().OrderColour, c.order);
    }
    // The panel leaves the CONFIG dataset closed after writing.
    EXPECT_FALSE(dm2_->Config.Active());
}

// Enter or a double click in the batch grid copies supplier, batch and place into the item;
// the panel stays open until its own button closes it.
TEST_F(SmallPanelsTest, TheBatchGridCopiesItsThreeFieldsIntoTheItem) {
    OpenWorkAreaOrders();
    TClientDataSet& item = dm2_->ITENS;
    ASSERT_EQ(item.RecordCount(), 1);
    // Restricts the batch grid to the one seeded P1 row, so row 0 holds FORN9, L9 and
    // Almoxarifado.
    dm_->SQLDS_EstLote.SetCommandText("select * from ESTLOTE where CODIGO = 'P1'");
    dm_->EstLote.Open();
    QWidget window;
    StockBatchPanel panel(&window, *dm_, *dm2_);
    int chosen = 0, closed = 0;
    panel.OnBatchChosen = [&] { ++chosen; };
    panel.OnClosed = [&] { ++closed; };
    // A child widget is only visible while its parent is, so the window is shown before the panel.
    window.show();
    panel.show();
    panel.ShowProduct();
    EXPECT_EQ(panel.LabelCodigo->text(), "P1");

    QTest::keyClick(panel.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(item.State(), TDataSetState::dsEdit);
    EXPECT_EQ(item.FieldByName("FABRICANTE").AsString(), "FORN9");
    EXPECT_EQ(item.FieldByName("NUMLOTEMEDICAM").AsString(), "L9");
    EXPECT_EQ(item.FieldByName("LABORATORIO").AsString(), "Almoxarifado");
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(panel.isVisible());

    // Already in edit state: the copy goes on all the same.
    item.FieldByName("FABRICANTE").SetAsString("X");
    // Emitting the signal reaches the grid's double-click handling without needing mouse
    // positions.
    emit panel.DBGrid1->doubleClicked(panel.DBGrid1->model()->index(0, 0));
    EXPECT_EQ(item.FieldByName("FABRICANTE").AsString(), "FORN9");
    EXPECT_EQ(chosen, 2);

    panel.BitBtn6->click();
    EXPECT_FALSE(panel.isVisible());
    // Closing the panel also closes the batch dataset opened above.
    EXPECT_FALSE(dm_->EstLote.Active());
    EXPECT_EQ(closed, 1);
}

TEST_F(SmallPanelsTest, InsufficientStockAndCreditPanelsClose) {
    QWidget window;
    InsufficientStockPanel stock(&window);
    CreditPanel credit(&window);
    int creditClosed = 0;
    credit.OnClosed = [&] { ++creditClosed; };
    window.show();
    // The lines are joined with newlines in the memo, and showing them makes the panel visible
    // without a separate show call.
    stock.ShowLines({"DIPIRONA: 3", "SORO: 1"});
    EXPECT_TRUE(stock.isVisible());
    EXPECT_EQ(stock.Memo_EstoqueInsuficiente->toPlainText(), "DIPIRONA: 3\nSORO: 1");
    stock.btn3->click();
    EXPECT_FALSE(stock.isVisible());
    credit.show();
    credit.BitBtn49->click();
    EXPECT_FALSE(credit.isVisible());
    EXPECT_EQ(creditClosed, 1);
}

}  // namespace
