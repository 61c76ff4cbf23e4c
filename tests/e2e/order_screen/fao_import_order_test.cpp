/*
 * Checks end to end that the FAO import panel writes its formula only into the order it was opened
 * for. Each case builds order 20 with one dipyrone item and an empty order 21, logs in on order 21
 * and opens the panel from the print button. It then runs the clerk's action, presses the panel's
 * OK and checks that order 20 still holds only its own item and that no item went into any order
 * other than 20 or 21.
 */
#include "data/modules/tdm2.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"
#include "ui/print/fao_panel.h"
#include "ui/print/print_screen.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace velkoran::testing {
namespace {

constexpr char kDipyroneName[] = "DIPIRONA SODICA 500MG CX 10 COMP";

// The FAO import fills the order it was opened for: whatever the clerk does while its panel
// shows, "OK" writes the formula into no other order.
class FaoImportOrderTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    std::string Shown() const { return Messages().join('|').toStdString(); }
    QString Items(int number) const {
        // list() joins every CODPROD of the order into one string, so any item written there
        // changes the result.
        return Interface("select list(CODPROD) from ITENS where NPEDIDO = ?", {number}).toString();
    }
};

TEST_F(FaoImportOrderTest, OkWritesIntoNoOtherOrderThanTheOneThePanelWasOpenedFor) {
    struct Case {
        const char* name;
        std::function<void(TForm1&)> meanwhile;
    };
    const Case cases[] = {
        {"the navigator moves to an order with items",
         [](TForm1& form) {
             // Moves from order 21 back to order 20, the one that has an item.
             form.order.DBNavigator2->findChild<QToolButton*>(QStringLiteral("nbPrior"))->click();
         }},
        {"a new order is opened", [](TForm1& form) { form.buttons.BotAddItem->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first element's address equals cases, so every later case calls NextCase before
        // building again.
        if (&c != cases)
            NextCase();
        StartAtLoginPanel();
        AddWorkAreaOrder("01", 20, "MARIA", "Pedido", "000", "R");
        UpdateInterface(
            "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
            "UNIDADE, NUMLOTEMEDICAM, FABRICANTE, LABORATORIO, VALUNIT) values ('01', "
            "20, 1, '7891000000011', ?, 2, 'CX', 'DIP2401', "
            "'DISTRIBUIDORA SAUDE LTDA', 'Almoxarifado', 4.5)",
            {kDipyroneName});
        AddWorkAreaOrder("01", 21, "MARIA", "Pedido", "000", "R");
        TypeLogin("maria", "1234");
        // The login lands on the last order added, 21, so the panel is opened for the order
        // without items.
        ASSERT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 21);
        Form().buttons.ImprimirPedido->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(Form().print->Painel_FAO()->isVisible()) << Shown();

        c.meanwhile(Form());
        QCoreApplication::processEvents();
        Form().print->Painel_FAO()->BitBtn4->click();
        QCoreApplication::processEvents();

        EXPECT_EQ(Items(20), "7891000000011") << Shown();
        EXPECT_EQ(Interface("select count(*) from ITENS where NPEDIDO not in (20, 21)").toInt(), 0)
            << Shown();
        Form().close();
    }
}

}  // namespace
}  // namespace velkoran::testing
