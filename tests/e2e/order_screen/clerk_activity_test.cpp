// What the order screen tells the rules of the datasets while the clerk works, and what it
// shows of what they do.
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/sql_helpers.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>

namespace velkoran::testing {
namespace {

class ClerkActivityTest : public LoginTest {
  protected:
    void LogIn(const QString& delivery = "P0") {
        StartAtLoginPanel();
        AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "000", "R");
        UpdateInterface("update PEDIDOS set SITENTREGA = ? where NPEDIDO = 4", {delivery});
        TypeLogin("maria", "1234");
        ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    }
    TForm1& Form() { return *program_->form1; }
};

// A health unit registered while the clerk takes an order is attended by whoever the order's
// attendant field names.
TEST_F(ClerkActivityTest, ANewHealthUnitTakesTheAttendantOfTheOrder) {
    LogIn();
    Form().order.DBEdit18->setEditText("JOANA");
    TClientDataSet& units = DM->CLIENTES;
    ReopenDetail(
        units,
        "select " + DesignedColumns("TDM", DM->SQLDS_Clientes) + " from CLIENTES where TIPO = 5",
        {});
    units.Append();
    EXPECT_EQ(units.FieldByName("ATENDENTE").AsString(), "JOANA");
    units.Cancel();
}

// An order of compounded formulas refuses ready-made products: the item row started for one
// goes again, and nothing is stored.
TEST_F(ClerkActivityTest, AnItemRefusedByTheProductEntryLeavesNoRow) {
    LogIn("M0");
    DM2->ITENS.Append();
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Este é um pedido de Fórmulas Manipuladas. Para abrir a venda de "
                          "produtos prontos, tecle <ALT><A> ou dê um clique no botão \"Abrir "
                          "Venda\"."});
    EXPECT_NE(DM2->ITENS.State(), TDataSetState::dsInsert);
    EXPECT_FALSE(Form().productEntry.PainelPesqItem->isVisible());
    EXPECT_EQ(Interface("select count(*) from ITENS where ESTACAO = '01' and NPEDIDO = 4").toInt(),
              0);
}

// While the stock of a deleted item is put back, a panel says so over the order.
TEST_F(ClerkActivityTest, TheReversalPanelShowsWhileAnItemsStockIsPutBack) {
    LogIn();
    ShowAndActivate();
    auto* panel = Form().findChild<QFrame*>("PainelFazendoEstorno");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    Notify(OrderEntryListeners().StockReversal, true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(152, 152, 465, 105));
    Notify(OrderEntryListeners().StockReversal, false);
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace velkoran::testing
