#include "data/modules/tdm2.h"
#include "platform/prompts.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace velkoran::testing {
namespace {

constexpr char kDipyroneName[] = "DIPIRONA SODICA 500MG CX 10 COMP";

// Two copies of the program at one station share its work area. This copy shows an order the
// other copy then closes (or changes): what this copy still shows of it is stale, and nothing
// it does with it reaches the central database or the stock.
class OrderChangedElsewhereTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    std::string Shown() const { return Messages().join('|').toStdString(); }

    // The open order 01.20 of MARIA, six boxes of dipyrone (27.00), shown after the login.
    void ShowOpenOrder() {
        StartAtLoginPanel();
        AddWorkAreaOrder("01", 20, "MARIA", "Pedido", "000", "R");
        UpdateInterface(
            "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
            "UNIDADE, NUMLOTEMEDICAM, FABRICANTE, LABORATORIO, VALUNIT, VALTOT, "
            "VALFINAL) values ('01', 20, 1, '7891000000011', ?, 6, 'CX', 'DIP2401', "
            "'DISTRIBUIDORA SAUDE LTDA', 'Almoxarifado', 4.5, 27, 27)",
            {kDipyroneName});
        TypeLogin("maria", "1234");
        ASSERT_TRUE(Messages().isEmpty()) << Shown();
        ASSERT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 20);
    }

  public:
    // What the other copy's close of the order writes.
    void ClosedByTheOtherCopy() {
        UpdateInterface("delete from ITENS where NPEDIDO = 20", {});
        UpdateInterface("delete from PEDIDOS where NPEDIDO = 20", {});
        UpdateCentral(
            "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, ENTREGUEPOR, "
            "PRECOTOTAL) values ('01', 20, 'Pedido', '010', '1', 27)",
            {});
        UpdateCentral(
            "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
            "NUMLOTEMEDICAM, FABRICANTE, LABORATORIO) values ('01', 20, 1, "
            "'7891000000011', ?, 6, 'DIP2401', 'DISTRIBUIDORA SAUDE LTDA', "
            "'Almoxarifado')",
            {kDipyroneName});
        UpdateCentral(
            "insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, "
            "FORNECEDOR, DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE, USADOESTPREV, "
            "USADOESTCOR) values (2000, '01', 20, '7891000000011', 'DIP2401', "
            "'DISTRIBUIDORA SAUDE LTDA', ?, 'Almoxarifado', 6, 'CX', '1', '0')",
            {kDipyroneName});
    }
    // What the other copy writes when the clerk there changes the quantity.
    void ChangedByTheOtherCopy() {
        UpdateInterface("update ITENS set QDE = 7, VALTOT = 31.5 where NPEDIDO = 20", {});
    }

  protected:
    void TypeQuantity(const char* quantity) {
        QTableView& grid = *Form().order.DBGridItens;
        grid.setFocus();
        QCoreApplication::processEvents();
        SelectItemsColumn(Form(), kItemQuantity);
        for (const char* c = quantity; *c != '\0'; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(OrderChangedElsewhereTest, AStaleOrderIsNeitherChangedNorClosedOverTheOtherCopysWork) {
    struct Case {
        const char* name;
        void (OrderChangedElsewhereTest::*elsewhere)();
        const char* centralQuantity;   // empty: no central copy
        const char* workAreaQuantity;  // empty: no work-area copy
    };
    const Case cases[] = {
        {"closed there", &OrderChangedElsewhereTest::ClosedByTheOtherCopy, "6", ""},
        {"changed there", &OrderChangedElsewhereTest::ChangedByTheOtherCopy, "", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            NextCase();
        ShowOpenOrder();
        (this->*c.elsewhere)();
        TypeQuantity("9");
        // Should the close go as far as the central copy, it is replaced.
        prompts_.answer(mrYes);
        Form().buttons.BitBtn5->click();
        QCoreApplication::processEvents();

        const auto quantities = [this](bool central) {
            const QString sql =
                "select list(cast(QDE as integer)) from ITENS where ESTACAO = '01' and "
                "NPEDIDO = 20";
            return (central ? Central(sql) : Interface(sql)).toString();
        };
        EXPECT_EQ(quantities(true), c.centralQuantity) << Shown();
        EXPECT_EQ(quantities(false), c.workAreaQuantity) << Shown();
        EXPECT_EQ(
            Central("select coalesce(sum(QUANTIDADE), 0) from MOVEST where NPEDIDO = 20").toInt(),
            QString(c.centralQuantity).toInt());
        EXPECT_FALSE(Messages().isEmpty()) << "the clerk is told";
        Form().close();
        EXPECT_EQ(quantities(false), c.workAreaQuantity) << Shown();
    }
}

}  // namespace
}  // namespace velkoran::testing
