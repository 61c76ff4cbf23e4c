#include "data/modules/edit_unlock.h"
#include "data/modules/tdm2.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace velkoran::testing {
namespace {

constexpr char kDipyroneName[] = "DIPIRONA SODICA 500MG CX 10 COMP";

// A closed order brought back into the work area: stock was taken from its batches when it
// was closed, and the central copy and its movements must go on agreeing with what the clerk
// does to it.
class ClosedOrderStockTest : public LoginTest {
  protected:
    void TearDown() override {
        OrderEditUnlocked = false;
        LoginTest::TearDown();
    }
    TForm1& Form() { return *program_->form1; }
    std::string Shown() const { return Messages().join('|').toStdString(); }

    // The order 01.20 of MARIA as a close left it, restored: two boxes of dipyrone from batch
    // DIP2401 (200 boxes before it), with its central copy and forecast movement; shown after
    // the login.
    void ShowClosedOrder() {
        StartAtLoginPanel();
        AddWorkAreaOrder("01", 20, "MARIA", "Pedido", "010", "R");
        UpdateInterface(
            "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
            "UNIDADE, NUMLOTEMEDICAM, FABRICANTE, LABORATORIO, VALUNIT, VALTOT) "
            "values ('01', 20, 1, '7891000000011', ?, 2, 'CX', 'DIP2401', "
            "'DISTRIBUIDORA SAUDE LTDA', 'Almoxarifado', 4.5, 9)",
            {kDipyroneName});
        UpdateCentral(
            "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, ENTREGUEPOR) "
            "values ('01', 20, 'Pedido', '010', '1')",
            {});
        UpdateCentral(
            "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
            "NUMLOTEMEDICAM, FABRICANTE, LABORATORIO) values ('01', 20, 1, "
            "'7891000000011', ?, 2, 'DIP2401', 'DISTRIBUIDORA SAUDE LTDA', "
            "'Almoxarifado')",
            {kDipyroneName});
        UpdateCentral(
            "insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, "
            "FORNECEDOR, DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE, USADOESTPREV, "
            "USADOESTCOR) values (2000, '01', 20, '7891000000011', 'DIP2401', "
            "'DISTRIBUIDORA SAUDE LTDA', ?, 'Almoxarifado', 2, 'CX', '1', '0')",
            {kDipyroneName});
        UpdateCentral("update ESTLOTE set SALDOPREVISTO = SALDOPREVISTO - 2 where LOTE = ?",
                      {"DIP2401"});
        TypeLogin("maria", "1234");
        ASSERT_TRUE(Messages().isEmpty()) << Shown();
        ASSERT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 20);
    }

    // The supervisor's code of Friday 11 December, typed where the locked grid asks for it.
    void Unlock() {
        QTableView& grid = *Form().order.DBGridItens;
        grid.setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(Form().password->isVisible());
        const int key = readFirstLine(ProgramPath("adic.txt")).value_or(QString()).toInt();
        Form().password->Edit1->setText(QString::number(1112 + key));
        QTest::keyClick(Form().password->Edit1, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_TRUE(OrderEditUnlocked) << Shown();
    }

    // What the close of the order 01.20 left: its central items without a real batch or whose
    // movements do not add up to their quantity.
    int CentralItemsWithoutTheirStock() const {
        return Central(
                   "select count(*) from ITENS i where i.ESTACAO = '01' and i.NPEDIDO = 20 and "
                   "(i.NUMLOTEMEDICAM = '.' or not exists (select 1 from ESTLOTE e where "
                   "e.CODIGO = i.CODPROD and e.LOTE = i.NUMLOTEMEDICAM) or i.QDE <> (select "
                   "coalesce(sum(m.QUANTIDADE), 0) from MOVEST m where m.ESTACAO = i.ESTACAO and "
                   "m.NPEDIDO = i.NPEDIDO and m.CODPROD = i.CODPROD and m.LOTE = "
                   "i.NUMLOTEMEDICAM))")
            .toInt();
    }
    // The stock the order still holds taken from the batches, by its movements.
    double Outstanding() const {
        return Central(
                   "select coalesce(sum(QUANTIDADE), 0) from MOVEST where ESTACAO = '01' and "
                   "NPEDIDO = 20")
            .toDouble();
    }
    QString CentralType() const {
        return Central("select TIPOPEDIDO from PEDIDOS where ESTACAO = '01' and NPEDIDO = 20")
            .toString();
    }
};

// A product added by its code to a closed order takes a batch of the stock room like any
// other item; an item that has none is refused at the close and the order stays open.
TEST_F(ClosedOrderStockTest, AnItemAddedAfterTheCloseClosesOnlyWithItsBatchAndMovement) {
    ShowClosedOrder();
    Unlock();
    QTest::keyClick(Form().order.DBGridItens, Qt::Key_Insert);
    QCoreApplication::processEvents();
    QLineEdit* entry = Form().productEntry.EditCodProd;
    ASSERT_EQ(QApplication::focusWidget(), entry) << Shown();
    QTest::keyClicks(entry, "7891000000028");
    PressKey(entry, Qt::Key_Return);
    DM2->ITENS.Post();
    ASSERT_EQ(Interface("select count(*) from ITENS where NPEDIDO = 20").toInt(), 2);

    prompts_.answer(mrYes);  // "Já existe o pedido 01.20 no banco de dados. Deseja substituí-lo?"
    Form().buttons.BitBtn5->click();
    QCoreApplication::processEvents();

    const bool closed = Interface("select count(*) from PEDIDOS where NPEDIDO = 20").toInt() == 0;
    if (closed) {
        EXPECT_EQ(CentralItemsWithoutTheirStock(), 0) << Shown();
        EXPECT_EQ(Central("select count(*) from ITENS where NPEDIDO = 20").toInt(), 2);
    } else {
        // Refused: the central copy is the one of the earlier close, whole.
        EXPECT_EQ(Central("select count(*) from ITENS where NPEDIDO = 20").toInt(), 1);
        EXPECT_EQ(Outstanding(), 2);
    }
    EXPECT_FALSE(Messages().join('|').contains("Não foi possível baixar o estoque")) << Shown();
}

// Cancelling a closed order with its stock put back changes the central database only when
// the order is closed again: the central order and its stock change together, or neither.
TEST_F(ClosedOrderStockTest, ACancellationPutsTheStockBackOnlyWithTheCentralOrder) {
    enum class Then { Nothing, CloseDeclined, Close };
    struct Case {
        const char* name;
        Then then;
        const char* centralType;
        double outstanding;
    };
    const Case cases[] = {
        {"never closed", Then::Nothing, "Pedido", 2},
        {"replacement declined", Then::CloseDeclined, "Pedido", 2},
        {"closed", Then::Close, "Cancel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            NextCase();
        ShowClosedOrder();
        QComboBox& combo = *Form().order.DBComboBox5;
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(&combo, &focusIn);
        prompts_.answer(mrYes, QStringLiteral("Tem certeza que deseja cancelar este pedido?"));
        prompts_.answer(mrYes, QStringLiteral("Posso fazer o estorno do estoque?"));
        combo.setCurrentText("Cancel");
        emit combo.activated(combo.currentIndex());
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts_.pendingAnswers(), 0U) << Shown();
        ASSERT_EQ(DM2->PEDIDOS.FieldByName("TIPOPEDIDO").AsString(), "Cancel");

        if (c.then != Then::Nothing) {
            prompts_.answer(c.then == Then::Close ? mrYes : mrNo);
            Form().buttons.BitBtn5->click();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(CentralType(), c.centralType);
        EXPECT_EQ(Outstanding(), c.outstanding);
        EXPECT_EQ(Central("select cast(SALDOPREVISTO as integer) from ESTLOTE where LOTE = ?",
                          {"DIP2401"})
                      .toInt(),
                  200 - static_cast<int>(c.outstanding));
    }
}

// A closed order without items stays without items when the clerk changes its type and then
// declines to replace the central copy: a type change puts the current item back in edit, and
// on an empty items list that would be a new, blank item no supervisor code allowed.
TEST_F(ClosedOrderStockTest, ATypeChangeAddsNoItemToAnEmptyClosedOrder) {
    const struct {
        const char* name;
        int cancel;
    } cases[] = {{"cancel declined", mrNo}, {"cancelled", mrYes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            NextCase();
        StartAtLoginPanel();
        AddWorkAreaOrder("01", 21, "MARIA", "Pedido", "010", "R");
        UpdateCentral(
            "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, ENTREGUEPOR) "
            "values ('01', 21, 'Pedido', '010', '1')",
            {});
        TypeLogin("maria", "1234");
        ASSERT_TRUE(Messages().isEmpty()) << Shown();
        ASSERT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 21);

        QComboBox& combo = *Form().order.DBComboBox5;
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(&combo, &focusIn);
        prompts_.answer(c.cancel, QStringLiteral("Tem certeza que deseja cancelar este pedido?"));
        if (c.cancel == mrYes)
            prompts_.answer(mrNo, QStringLiteral("Posso fazer o estorno do estoque?"));
        combo.setCurrentText("Cancel");
        emit combo.activated(combo.currentIndex());
        QCoreApplication::processEvents();
        EXPECT_TRUE(DM2->ITENS.IsEmpty()) << Shown();

        prompts_.answer(
            mrNo);  // "Já existe o pedido 01.21 no banco de dados. Deseja substituí-lo?"
        Form().buttons.BitBtn5->click();
        QCoreApplication::processEvents();

        EXPECT_EQ(
            Interface("select count(*) from ITENS where ESTACAO = '01' and NPEDIDO = 21").toInt(),
            0)
            << Shown();
        EXPECT_EQ(
            Central("select count(*) from ITENS where ESTACAO = '01' and NPEDIDO = 21").toInt(), 0)
            << Shown();
    }
}

}  // namespace
}  // namespace velkoran::testing
