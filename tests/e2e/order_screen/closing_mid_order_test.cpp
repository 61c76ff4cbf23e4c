#include "data/modules/tdm2.h"
#include "platform/text_file.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/search_panels.h"
#include "ui/form1/tform1.h"
#include "ui/search/component_options_panel.h"
#include "ui/search/small_panels.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace velkoran::testing {
namespace {

// The program ends while the clerk is taking the first item of a new order: the item is
// already in the work area, the order itself not yet.
class ClosingMidOrderTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }

    // A new order with the first item chosen and its quantity still being typed in the grid.
    void TypingTheFirstQuantity(const QString& quantity) {
        StartAtLoginPanel();
        TypeLogin("maria", "1234");
        ASSERT_TRUE(prompts_.texts().isEmpty()) << Shown();
        Form().buttons.BotAddItem->click();
        QCoreApplication::processEvents();
        QLineEdit* entry = Form().productEntry.EditCodProd;
        ASSERT_EQ(QApplication::focusWidget(), entry);
        QTest::keyClicks(entry, "dipirona");
        PressKey(entry, Qt::Key_Return);
        QTableView* options = Form().searchPanels->PainelOpcoesDeComponentes->GradeOpComponentes;
        ASSERT_EQ(QApplication::focusWidget(), options) << Shown();
        PressKey(options, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), Form().order.DBGridItens) << Shown();
        for (const QChar c : quantity)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), Form().order.DBGridItens)
            << "the quantity is not being typed in the cell";
    }

    QString StoredOrder() const {
        return Interface(
                   "select p.ESTACAO || '.' || p.NPEDIDO || ' ' || p.VENDEDOR || ' ' || i.QDE "
                   "from ITENS i left join PEDIDOS p on p.ESTACAO = i.ESTACAO and p.NPEDIDO = "
                   "i.NPEDIDO where i.ESTACAO = '01' and i.NPEDIDO = 8")
            .toString();
    }
    std::string Shown() const { return prompts_.texts().join('|').toStdString(); }

    void ExpectKeptAndReleased() {
        EXPECT_FALSE(Form().isVisible());
        EXPECT_EQ(StoredOrder(), "01.8 MARIA 5.00000000");
        EXPECT_EQ(Station("EMUSO", "01"), "");
        EXPECT_TRUE(prompts_.texts().isEmpty()) << Shown();
    }
};

// However the window closes, the order and the quantity typed are kept in the work area: an
// order left unposted would lose its header and leave its item to the next order numbered
// like it.
TEST_F(ClosingMidOrderTest, ClosingTheWindowKeepsTheOrderAndTheQuantityBeingTyped) {
    TypingTheFirstQuantity("5");

    Form().close();

    ExpectKeptAndReleased();
}

TEST_F(ClosingMidOrderTest, LeavingBySairKeepsTheOrderAndTheQuantityBeingTyped) {
    TypingTheFirstQuantity("5");

    Form().buttons.FechPedidos->click();

    ExpectKeptAndReleased();
}

// The quantity cell takes only the characters of a number: a letter typed is dropped. Text
// made of them that still is no number is not taken; either way the window closes, the order
// is kept with the quantity the item holds and the station is released.
TEST_F(ClosingMidOrderTest, ALetterTypedIntoTheQuantityIsDropped) {
    TypingTheFirstQuantity("5x");
    Form().close();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(StoredOrder(), "01.8 MARIA 5.00000000");
    EXPECT_EQ(Station("EMUSO", "01"), "");
}

TEST_F(ClosingMidOrderTest, AQuantityThatIsNoNumberIsNotTakenAndTheWindowCloses) {
    TypingTheFirstQuantity("5e");
    Form().close();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(StoredOrder(), "01.8 MARIA 1.00000000");
    EXPECT_EQ(Station("EMUSO", "01"), "");
}

// Closed while the product entry waits for the first item, the new order holds only its
// defaults and goes, as it always did.
TEST_F(ClosingMidOrderTest, ANewOrderWithoutItemsIsDropped) {
    StartAtLoginPanel();
    TypeLogin("maria", "1234");
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), Form().productEntry.EditCodProd) << Shown();

    Form().close();

    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(
        Interface("select count(*) from PEDIDOS where ESTACAO = '01' and NPEDIDO = 8").toInt(), 0);
    EXPECT_EQ(Interface("select count(*) from ITENS where ESTACAO = '01' and NPEDIDO = 8").toInt(),
              0);
    EXPECT_EQ(Station("EMUSO", "01"), "");
    EXPECT_TRUE(prompts_.texts().isEmpty()) << Shown();
}

// An order without changes is not posted again on closing: what its post handlers keep for the
// next order (the health unit and prescriber of "PedidoAnt.txt") stays as it was.
TEST_F(ClosingMidOrderTest, AnUnchangedOrderIsNotPostedAgain) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    ASSERT_TRUE(QDir().mkpath(ProgramPath("Interfac01")));
    ASSERT_TRUE(writeLines(ProgramPath("Interfac01/PedidoAnt.txt"), {"UBS ANTERIOR"}));
    TypeLogin("maria", "1234");
    ASSERT_TRUE(prompts_.texts().isEmpty()) << Shown();

    Form().close();

    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(WorkFile("01", "PedidoAnt.txt"), "UBS ANTERIOR\r\n");
    EXPECT_EQ(Station("EMUSO", "01"), "");
}

}  // namespace
}  // namespace velkoran::testing
