/*
 * End-to-end checks of the order screen's type combo and close button. Each test starts at the
 * login panel of the LoginTest fixture and logs Maria in. Messages the program shows are read from
 * prompts_, whose texts build up over a test. Answers to the program's questions are queued with
 * prompts_.answer before the action that asks them. The results are then checked in the widgets,
 * the DM2 data module and Interface queries.
 */
#include "data/modules/tdm2.h"
#include "platform/prompts.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace velkoran::testing {
namespace {

class OrderHooksTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    // Fails the test if the login showed any message, so later prompt checks start from an empty
    // list.
    void LogIn() {
        TypeLogin("maria", "1234");
        ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    }
};

TEST_F(OrderHooksTest, ACancellationNotConfirmedPutsTheTypeBack) {
    StartAtLoginPanel();
    LogIn();
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    QComboBox& combo = *Form().order.DBComboBox5;
    ASSERT_EQ(combo.currentText(), "Pedido");

    // The queued No declines the cancel question, so the screen has to restore the type the order
    // held.
    prompts_.answer(mrNo);
    // The focus-in is delivered before the text changes, as a clerk's click would bring it.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&combo, &focusIn);
    combo.setCurrentText("Cancel");
    // setCurrentText does not emit activated, which Qt emits only on user choice, so the test
    // emits it by hand.
    emit combo.activated(combo.currentIndex());

    EXPECT_TRUE(prompts_.texts().contains("Tem certeza que deseja cancelar este pedido?"))
        << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(combo.currentText(), "Pedido");
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("TIPOPEDIDO").AsString(), "Pedido");
}

TEST_F(OrderHooksTest, AnOrderOfCompoundedFormulasIsNotClosedHere) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    // Sets SITENTREGA 'M0' on order 4, the mark that makes the close refuse the order, as the
    // expected message shows.
    UpdateInterface("update PEDIDOS set SITENTREGA = 'M0' where NPEDIDO = ?", {4});
    LogIn();
    DM2->PEDIDOS.First();
    QCoreApplication::processEvents();
    // Only the prompts from the click after this count are compared.
    const auto before = prompts_.texts().size();

    Form().buttons.BitBtn5->click();

    EXPECT_EQ(prompts_.texts().mid(before),
              QStringList{"Este é um pedido de fórmulas manipuladas e não pode ser fechado aqui "
                          "no módulos de venda de produtos prontos."});
    // The refused order is still in the interface database.
    EXPECT_EQ(Interface("select count(*) from PEDIDOS where NPEDIDO = 4").toInt(), 1);
}

// While an order is closed into the central database the window says which order and which step;
// the panel goes away with the close.
TEST_F(OrderHooksTest, TheCloseShowsWhatItIsDoing) {
    StartAtLoginPanel();
    LogIn();
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000011");
    QTest::keyClick(Form().productEntry.EditCodProd, Qt::Key_Return);
    QCoreApplication::processEvents();
    FillCloseableOrder();
    const QString number = DM2->PEDIDOS.FieldByName("NPEDIDO").AsString();
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();

    ClosingWaitPanel& wait = Form().closingWait;
    QStringList shown;
    // Records both labels when the wait panel hides, since that moment is the last one at which
    // its text can be read. It returns false so the hide goes on.
    struct HideWatch : QObject {
        ClosingWaitPanel& wait;
        QStringList& shown;
        HideWatch(ClosingWaitPanel& w, QStringList& s) : wait(w), shown(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide)
                shown << wait.Label222->text() << wait.Label239->text();
            return false;
        }
    } watch(wait, shown);
    wait.Painel_Aguarde_2->installEventFilter(&watch);
    Form().buttons.BitBtn5->click();
    // Removed right after the close, so later hides of the panel are not recorded.
    wait.Painel_Aguarde_2->removeEventFilter(&watch);

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(shown, QStringList({"Fechando o pedido 01." + number + ". Aguarde...",
                                  "Atualização do Banco de Dados concluída."}));
    EXPECT_FALSE(wait.Painel_Aguarde_2->isVisible());
    // A completed close leaves no order in the interface PEDIDOS table.
    EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0);
}

}  // namespace
}  // namespace velkoran::testing
