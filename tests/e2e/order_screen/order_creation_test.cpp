/*
 * Checks that once the clerk's last order has been closed through the screen, no action other than
 * "&Abrir Pedido" creates a work-area order. CloseTheLastOrder logs in, opens an order, enters one
 * item by code, posts it and closes the order with BitBtn5. It then asserts that order 8 reached
 * the central database and that the work area is empty. The single test runs each case of a table
 * in turn, calling NextCase before every case after the first. During each action a timer rejects
 * any modal dialog and records its name. The work area must stay empty and the central maximum
 * must stay 8, both after the action and after the form closes.
 */
#include "data/modules/tdm2.h"
#include "platform/text_file.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"
#include "ui/search/order_search_panel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velkoran::testing {
namespace {

// An order is started by "&Abrir Pedido" alone: whatever the clerk does on the screen an
// order left behind when it closed, no other action makes a row of the work area.
class OrderCreationTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    std::string Shown() const { return Messages().join('|').toStdString(); }

    // The clerk's last open order, with the health unit the previous order left, closed
    // through the screen: the work area is empty.
    void CloseTheLastOrder() {
        StartAtLoginPanel();
        // The file PedidoAnt.txt under Interfac01 holds the health unit the new order takes as its
        // NOME, which is checked further down.
        ASSERT_TRUE(QDir().mkpath(ProgramPath("Interfac01")));
        ASSERT_TRUE(writeLines(ProgramPath("Interfac01/PedidoAnt.txt"), {"UBS VILA NOVA"}));
        TypeLogin("maria", "1234");
        ASSERT_TRUE(Messages().isEmpty()) << Shown();
        Form().buttons.BotAddItem->click();
        QCoreApplication::processEvents();
        QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000011");
        PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
        DM2->ITENS.Post();
        ASSERT_EQ(Interface("select NOME from PEDIDOS").toString(), "UBS VILA NOVA");
        Form().buttons.BitBtn5->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(Messages().isEmpty()) << Shown();
        ASSERT_EQ(
            Central("select count(*) from PEDIDOS where ESTACAO = '01' and NPEDIDO = 8").toInt(),
            1);
        ASSERT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0);
    }
};

TEST_F(OrderCreationTest, NothingButOpeningAnOrderMakesOneAfterTheLastWasClosed) {
    struct Case {
        const char* name;
        std::function<void(TForm1&)> act;
    };
    const Case cases[] = {
        {"Pes&quisar Pedidos", [](TForm1& form) { form.buttons.BitBtn7->click(); }},
        {"the health unit's field entered, then Pes&quisar Pedidos",
         [](TForm1& form) {
             form.order.DBEdit1->setFocus();
             QCoreApplication::processEvents();
             form.buttons.BitBtn7->click();
         }},
        {"the prescriber's number typed, then Pes&quisar Pedidos",
         [](TForm1& form) {
             form.order.DBEditPedCRM->setFocus();
             QTest::keyClicks(form.order.DBEditPedCRM, "98765");
             form.buttons.BitBtn7->click();
         }},
        {"Pes&quisar Pedidos, then Esc",
         [](TForm1& form) {
             form.buttons.BitBtn7->click();
             QCoreApplication::processEvents();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            NextCase();
        CloseTheLastOrder();
        // A dialog opened for an order nobody opened is noted and closed.
        QStringList dialogs;
        QTimer closer;
        // A modal dialog runs its own event loop inside the click, so the timer fires from inside
        // that loop, records the dialog and rejects it; without the timer the action would not
        // return.
        QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogs << dialog->objectName();
                dialog->reject();
            }
        });
        closer.start(100);
        c.act(Form());
        QCoreApplication::processEvents();
        closer.stop();
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(',').toStdString();
        EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0);
        // 8 is the number the closed order took, so an unchanged maximum means no new order number
        // was drawn.
        EXPECT_EQ(Central("select max(NPEDIDO) from PEDIDOS where ESTACAO = '01'").toInt(), 8);
        // Closing the form must not leave an order behind either.
        Form().close();
        EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0);
    }
}

}  // namespace
}  // namespace velkoran::testing
