// The order screen run as a clerk runs it: the program a child process on a private X display,
// typed at and clicked with xdotool, on a program folder of its own with the demo databases;
// what it stored is read with SQL afterwards.
#include "tests/support/demo_program.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFile>
#include <QPoint>
#include <QThread>

#include <memory>

namespace velkoran::testing {
namespace {

std::unique_ptr<PrivateDisplay> display;

// The items grid's quantity cell of the first row, and the order's type combo, in the main
// window's client area as designed.
constexpr int kGridQuantityX = 8 + 250;
constexpr int kGridFirstRowY = 166 + 36;
constexpr int kTypeComboX = 238 + 55;
constexpr int kTypeComboY = 6 + 11;
constexpr int kClickPause = 700;
// Buttons of the column on the right, and the patient's name field.
const QPoint kCloseOrderButton{632 + 84, 49 + 16};
const QPoint kSearchOrdersButton{632 + 84, 90 + 16};
const QPoint kPatientField{122 + 118, 64 + 11};

const QString kAmoxicillin = QStringLiteral("7891000000028");
const QString kDipyrone = QStringLiteral("7891000000011");

class OrderRoadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        program_ = std::make_unique<DemoProgram>(*display, VELKORAN_PROGRAM, VELKORAN_DBTOOL);
        ASSERT_TRUE(program_->Ready());
    }
    void TearDown() override {
        // Whatever a scenario did, nothing of it was a fault for support.
        if (program_ != nullptr) {
            EXPECT_TRUE(program_->Terminate()) << "the program did not end";
            EXPECT_EQ(program_->ReportLog(), QString());
        }
    }

    DemoProgram& P() { return *program_; }

    void LogIn(const QStringList& settings = {}) {
        P().WriteSettings(settings);
        P().Start();
        ASSERT_TRUE(P().LogIn("maria", "1234")) << "no order screen";
    }

    // Rows of the work area and of the central database, one text per row.
    QStringList Local(const QString& select) const { return program_->Rows("interfac", select); }
    QStringList Central(const QString& select) const { return program_->Rows("dados", select); }

    // The order opened by the test reached the central database within the close's time.
    bool OrderClosed() const {
        return WaitUntil(
            [&] {
                return !Central(
                            "select NPEDIDO as R from PEDIDOS where ESTACAO = '01' and "
                            "NPEDIDO > 7")
                            .isEmpty();
            },
            20);
    }
    // "&Abrir Pedido", then the product by its code in the product entry.
    void OpenOrderWith(const QString& code) {
        P().Key("alt+a");
        AddProduct(code);
    }
    void AddProduct(const QString& code) {
        ASSERT_TRUE(P().TypeIntoField(code));
        P().Key("Return");
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !Local("select CODPROD as R from ITENS where CODPROD = '" + code + "'")
                            .isEmpty();
            },
            15))
            << "the item was not added";
    }
    // A click on the first item's quantity, apart from the clerk's last click: two clicks in a
    // row would be a double click, which lists the product's batches.
    void ClickQuantity() {
        QThread::msleep(kClickPause);
        P().Click(kGridQuantityX, kGridFirstRowY);
    }
    // A new quantity typed into the current item's quantity cell.
    void TypeQuantity(const QString& quantity) {
        ASSERT_TRUE(P().TypeIntoField(quantity));
        P().Key("Return");
    }
    // The next message (its text is the in-process tests' to read), answered with its default
    // button.
    bool Next() { return P().Acknowledge(); }

    std::unique_ptr<DemoProgram> program_;
};

// Ten boxes of a product whose earliest batch holds four: the item takes the four and a second
// row the six, in boxes too, and the close gives that row a batch of its own. Every movement is on
// a batch the stock holds, and the order's totals follow the quantities as they are at the close.
TEST_F(OrderRoadTest, AnItemSplitOverTwoBatchesClosesWithARealBatchForEachRow) {
    LogIn();
    OpenOrderWith(kAmoxicillin);
    TypeQuantity("10");
    // The batch of four is short.
    EXPECT_TRUE(Next());

    P().Key("alt+f");
    ASSERT_TRUE(OrderClosed()) << "the order was not closed";
    EXPECT_FALSE(P().MessageShown());

    // Both rows count boxes, as the product does.
    EXPECT_EQ(Central("select LOTE || ' ' || cast(QUANTIDADE as numeric(9, 2)) || ' ' || UNIDADE "
                      "as R from MOVEST order by LOTE"),
              (QStringList{"AMX2401 4.00 CX", "AMX2402 6.00 CX"}));
    EXPECT_EQ(Central("select NUMLOTEMEDICAM || ' ' || cast(QDE as numeric(9, 2)) as R from ITENS "
                      "where NPEDIDO > 7 order by NUMLOTEMEDICAM"),
              (QStringList{"AMX2401 4.00", "AMX2402 6.00"}));
    EXPECT_EQ(Central("select LOTE || ' ' || cast(SALDOPREVISTO as numeric(9, 2)) as R from "
                      "ESTLOTE where LOTE starting with 'AMX' order by LOTE"),
              (QStringList{"AMX2401 0.00", "AMX2402 94.00"}));
    EXPECT_EQ(Central("select PRECOTOTAL || ' ' || PRECOFINAL || ' ' || FORMAPAGAMENTO as R "
                      "from PEDIDOS where NPEDIDO > 7"),
              QStringList{"189.00 189.00 CARTAO DE DEBITO"});
    EXPECT_TRUE(Local("select NPEDIDO as R from PEDIDOS").isEmpty());
}

// Alt+F closes the order while the clerk is still typing a quantity into its cell, as a click
// on "&Fechar Pedido" does: the typed quantity is the one closed.
TEST_F(OrderRoadTest, AltFClosesTheOrderWhileAQuantityIsBeingTyped) {
    LogIn();
    OpenOrderWith(kDipyrone);
    ASSERT_TRUE(P().TypeIntoField("3"));

    P().Key("alt+f");
    ASSERT_TRUE(OrderClosed()) << "the order was not closed";
    EXPECT_FALSE(P().MessageShown());
    EXPECT_EQ(Central("select LOTE || ' ' || cast(QUANTIDADE as numeric(9, 2)) as R from MOVEST"),
              QStringList{"DIP2401 3.00"});
    EXPECT_TRUE(Local("select NPEDIDO as R from PEDIDOS").isEmpty());
}

// After a message is answered from the keyboard, the keyboard is back on the order screen: the
// clerk goes on typing, with no click, and Alt+F closes the order.
TEST_F(OrderRoadTest, TheKeyboardGoesBackToTheOrderScreenWhenAMessageIsAnswered) {
    LogIn();
    OpenOrderWith(kDipyrone);
    TypeQuantity("0");
    // "Quantidade deve ser igual ou superior a R$ 0.01. Favor corrigir."
    ASSERT_TRUE(P().WaitForMessage());
    // Answered with the key alone: the helper that answers messages would hand the keyboard
    // back itself.
    P().Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !P().MessageShown(); }, 10));

    P().Type("2");
    P().Key("Return");
    P().Key("alt+f");
    ASSERT_TRUE(OrderClosed()) << "the order was not closed";
    EXPECT_EQ(Central("select LOTE || ' ' || cast(QUANTIDADE as numeric(9, 2)) as R from MOVEST"),
              QStringList{"DIP2401 2.00"});
    EXPECT_TRUE(Local("select NPEDIDO as R from PEDIDOS").isEmpty());
}

// An order of the work area as a close leaves it restored: closed (VETF "010"), one item of
// two boxes of dipyrone on its batch, and in the central database the same order with its
// forecast movement.
void AddClosedOrder(const DemoProgram& program, int number, const QString& type = "Pedido") {
    const QString order = QString::number(number);
    program.Execute("interfac",
                    "insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, TIPOPEDIDO, VETF, IMPORTADO, "
                    "FORMAPAGAMENTO) values ('01', " +
                        order + ", 'MARIA', '" + type +
                        "', '010', 'R', 'DINHEIRO');"
                        "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
                        "UNIDADE, NUMLOTEMEDICAM, FABRICANTE, LABORATORIO, VALUNIT, VALTOT) "
                        "values ('01', " +
                        order +
                        ", 1, '7891000000011', 'DIPIRONA SODICA 500MG CX 10 COMP', 2, 'CX', "
                        "'DIP2401', 'DISTRIBUIDORA SAUDE LTDA', 'Almoxarifado', 4.5, 9);");
    program.Execute("dados",
                    "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, ENTREGUEPOR) values "
                    "('01', " +
                        order + ", '" + type +
                        "', '010', '1');"
                        "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
                        "NUMLOTEMEDICAM) values ('01', " +
                        order +
                        ", 1, '7891000000011', 'DIPIRONA SODICA 500MG CX 10 COMP', 2, 'DIP2401');"
                        "insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, "
                        "FORNECEDOR, DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE, USADOESTPREV, "
                        "USADOESTCOR) values (" +
                        order + "00, '01', " + order +
                        ", '7891000000011', 'DIP2401', 'DISTRIBUIDORA SAUDE LTDA', "
                        "'DIPIRONA SODICA 500MG CX 10 COMP', 'Almoxarifado', 2, 'CX', '1', '0');"
                        "update ESTLOTE set SALDOPREVISTO = SALDOPREVISTO - 2 where LOTE = "
                        "'DIP2401';");
}

// The supervisor's code of the day: day and month of today plus the key number of the
// program folder.
QString SupervisorCode(const DemoProgram& program) {
    QFile key(program.Path("adic.txt"));
    key.open(QIODevice::ReadOnly);
    const int number = QString::fromLatin1(key.readLine()).trimmed().toInt();
    return QString::number(QDate::currentDate().toString("ddMM").toInt() + number);
}

// Nothing of a closed order changes without the supervisor's code, however the clerk goes at
// its items: a second click on the quantity, a key typed over it, Insert, Down below the last
// row. Each time the code is asked for instead (a wrong code is refused).
TEST_F(OrderRoadTest, AClosedOrdersItemsChangeOnlyWithTheSupervisorsCode) {
    AddClosedOrder(P(), 20);
    LogIn();
    const QStringList attempts[] = {
        {"click", "click", "9"}, {"click", "Insert"}, {"click", "Down"}};
    for (const QStringList& attempt : attempts) {
        SCOPED_TRACE(attempt.join(' ').toStdString());
        for (const QString& step : attempt) {
            if (step == "click") {
                ClickQuantity();
            } else {
                P().Key(step);
            }
        }
        // The keys after the attempt go to the code's field, not to the item.
        P().Type("9");
        P().Key("Return");
        // "Senha incorreta".
        EXPECT_TRUE(Next());
        EXPECT_FALSE(P().MessageShown());
    }
    EXPECT_EQ(Local("select cast(QDE as numeric(9, 2)) || ' ' || NUMLOTEMEDICAM as R from ITENS"),
              QStringList{"2.00 DIP2401"});
}

// A closed order's item keeps the batch its stock was taken from: choosing another batch in
// the stock panel asks for the supervisor's code (a wrong one is refused), and with the code
// the choice is refused with a message. Closing again moves no stock of the other batch.
TEST_F(OrderRoadTest, AClosedOrdersItemKeepsTheBatchItsStockWasTakenFrom) {
    AddClosedOrder(P(), 20);
    P().Execute("dados",
                "insert into ESTLOTE (DESCRICAO, LOTE, FORNECEDOR, CODIGO, SALDOPREVISTO, "
                "SALDOCORRENTE, UNIDADE, VALIDADE, SITUACAO, LABORATORIO) select DESCRICAO, "
                "'DIP2402', FORNECEDOR, CODIGO, 50, 50, UNIDADE, dateadd(100 day to VALIDADE), "
                "SITUACAO, LABORATORIO from ESTLOTE where LOTE = 'DIP2401';");
    LogIn();
    for (const bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked);
        if (unlocked) {
            ClickQuantity();
            P().Type(SupervisorCode(P()));
            P().Key("Return");
        }
        // "Consultar &Estoque" lists the batches, soonest first: the second is the new one.
        P().Key("alt+e");
        QThread::msleep(kClickPause);
        P().Key("Down");
        P().Key("Return");
        if (!unlocked) {
            P().Type("9");
            P().Key("Return");
        }
        // "Senha incorreta"; "O estoque deste item já foi baixado do lote DIP2401. ..."
        EXPECT_TRUE(Next());
    }

    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    // "Já existe o pedido 01.20 no banco de dados. Deseja substituí-lo?"
    EXPECT_TRUE(Next());
    ASSERT_TRUE(WaitUntil([&] { return Local("select NPEDIDO as R from PEDIDOS").isEmpty(); }, 20));
    EXPECT_EQ(Central("select NUMLOTEMEDICAM || ' ' || cast(QDE as numeric(9, 2)) as R from ITENS "
                      "where NPEDIDO = 20"),
              QStringList{"DIP2401 2.00"});
    EXPECT_EQ(Central("select LOTE || ' ' || cast(QUANTIDADE as numeric(9, 2)) as R from MOVEST"),
              QStringList{"DIP2401 2.00"});
    EXPECT_EQ(Central("select LOTE || ' ' || cast(SALDOPREVISTO as numeric(9, 2)) as R from "
                      "ESTLOTE where LOTE starting with 'DIP' order by LOTE"),
              (QStringList{"DIP2401 198.00", "DIP2402 50.00"}));
}

// With the supervisor's code the closed order's quantity changes; the unlock ends when another
// order is shown: coming back to it asks for the code again.
TEST_F(OrderRoadTest, AnUnlockLastsUntilAnotherOrderIsShown) {
    // Leaving an order or a restocking ends an unlock of its own; a stock move ("Remanej")
    // leaves that to the order shown next.
    AddClosedOrder(P(), 20, "Remanej");
    AddClosedOrder(P(), 21, "Remanej");
    LogIn();
    ClickQuantity();
    P().Type(SupervisorCode(P()));
    P().Key("Return");
    ClickQuantity();
    TypeQuantity("5");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Local("select cast(QDE as numeric(9, 2)) as R from ITENS where NPEDIDO = 21") ==
                   QStringList{"5.00"};
        },
        10));
    EXPECT_FALSE(P().MessageShown());

    // The navigator's "prior" and "next" buttons, under the items.
    P().Click(8 + 60, 404 + 14);
    P().Click(8 + 100, 404 + 14);
    ClickQuantity();
    P().Type("9");
    P().Key("Return");
    EXPECT_TRUE(Next());
    EXPECT_EQ(Local("select cast(QDE as numeric(9, 2)) as R from ITENS where NPEDIDO = 21"),
              QStringList{"5.00"});
}

// A closed order's quantity changed with the supervisor's code and closed again moves the
// stock by the change, up or down: the central copy and its movements agree.
TEST_F(OrderRoadTest, AQuantityChangedAfterTheCloseMovesTheStockByTheChange) {
    struct Case {
        const char* quantity;
        const char* forecast;  // of the batch, 200 before the order
    };
    const Case cases[] = {{"5", "195.00"}, {"1", "199.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        // Each case on a program folder of its own.
        if (&c != cases) {
            ASSERT_TRUE(P().Terminate());
            EXPECT_EQ(P().ReportLog(), QString());
            program_ = std::make_unique<DemoProgram>(*display, VELKORAN_PROGRAM, VELKORAN_DBTOOL);
            ASSERT_TRUE(P().Ready());
        }
        AddClosedOrder(P(), 20);
        LogIn();
        ClickQuantity();
        P().Type(SupervisorCode(P()));
        P().Key("Return");
        ClickQuantity();
        TypeQuantity(c.quantity);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Local("select cast(QDE as integer) as R from ITENS") ==
                       QStringList{c.quantity};
            },
            10));
        P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
        // "Já existe o pedido 01.20 no banco de dados. Deseja substituí-lo?"
        EXPECT_TRUE(Next());
        ASSERT_TRUE(
            WaitUntil([&] { return Local("select NPEDIDO as R from PEDIDOS").isEmpty(); }, 20));
        const QString quantity = QString::fromLatin1(c.quantity) + ".00";
        EXPECT_EQ(Central("select cast(QDE as numeric(9, 2)) as R from ITENS where NPEDIDO = 20"),
                  QStringList{quantity});
        EXPECT_EQ(Central("select cast(sum(QUANTIDADE) as numeric(9, 2)) as R from MOVEST"),
                  QStringList{quantity});
        EXPECT_EQ(Central("select cast(SALDOPREVISTO as numeric(9, 2)) as R from ESTLOTE where "
                          "LOTE = 'DIP2401'"),
                  QStringList{c.forecast});
    }
}

// A quantity still being typed when the navigator under the items moves to another open order
// is the item's, as it is when any other button is clicked.
TEST_F(OrderRoadTest, AQuantityBeingTypedStaysWithItsOrderWhenTheNavigatorMoves) {
    for (const int number : {20, 21})
        P().Execute(
            "interfac",
            "insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, TIPOPEDIDO, VETF, "
            "IMPORTADO) values ('01', " +
                QString::number(number) +
                ", 'MARIA', 'Pedido', '000', 'R');"
                "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, DESCRICAO, QDE, "
                "UNIDADE, NUMLOTEMEDICAM, FABRICANTE, LABORATORIO, VALUNIT) values ('01', " +
                QString::number(number) +
                ", 1, '7891000000011', 'DIPIRONA SODICA 500MG CX 10 COMP', 1, 'CX', "
                "'DIP2401', 'DISTRIBUIDORA SAUDE LTDA', 'Almoxarifado', 4.5);");
    LogIn();
    // The navigator's "first" and "last" buttons; the order shown first is the last one.
    struct Case {
        int button;
        const char* quantity;
    };
    for (const Case& c : {Case{8 + 20, "7"}, Case{8 + 140, "8"}}) {
        SCOPED_TRACE(c.quantity);
        ClickQuantity();
        ASSERT_TRUE(P().TypeIntoField(c.quantity));
        P().Click(c.button, 404 + 14);
        QThread::msleep(kClickPause);
    }
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Local(
                       "select NPEDIDO || ' ' || cast(QDE as integer) as R from ITENS order by "
                       "NPEDIDO") == QStringList{"20 8", "21 7"};
        },
        10))
        << Local("select NPEDIDO || ' ' || cast(QDE as integer) as R from ITENS order by NPEDIDO")
               .join(", ")
               .toStdString();
}

// The type of a closed order, changed with the mouse after another order's type was changed:
// the change starts from the order's own type, so the closed order cannot become a quote, and
// cancelling it puts its stock back, when the clerk agrees, with the close of the cancellation.
TEST_F(OrderRoadTest, AClosedOrdersTypeRefusesAQuoteAndCancelsWithItsStockPutBack) {
    AddClosedOrder(P(), 20);
    P().Execute("interfac",
                "insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, TIPOPEDIDO, VETF, IMPORTADO) "
                "values ('01', 21, 'MARIA', 'Pedido', '000', 'R');");
    LogIn();
    // The popup list of the combo, opened with the mouse: Pedido, Orçam, Cancel, ...
    const auto choose = [&](int downs) {
        P().Click(kTypeComboX, kTypeComboY);
        QThread::msleep(kClickPause);
        P().Key("Home");
        for (int i = 0; i < downs; ++i)
            P().Key("Down");
        P().Key("Return");
    };
    const auto type = [&](int number) {
        return Local("select TIPOPEDIDO as R from PEDIDOS where NPEDIDO = " +
                     QString::number(number));
    };

    // The open order shown after the login becomes a quote.
    choose(1);
    ASSERT_TRUE(WaitUntil([&] { return type(21) == QStringList{"Orçam"}; }, 10));
    // The navigator's "prior" button, under the items, shows the closed order.
    P().Click(8 + 60, 404 + 14);
    QThread::msleep(kClickPause);

    choose(1);
    // "Este pedido já foi confirmado."
    EXPECT_TRUE(Next());
    EXPECT_EQ(type(20), QStringList{"Pedido"});

    choose(2);
    // The cancellation and the reversal, both agreed to.
    EXPECT_TRUE(Next());
    EXPECT_TRUE(Next());
    ASSERT_TRUE(WaitUntil([&] { return type(20) == QStringList{"Cancel"}; }, 10));
    const QString movements =
        "select cast(QUANTIDADE as numeric(9, 2)) as R from MOVEST where NPEDIDO = 20 order by "
        "CODMOVEST";
    // The stock goes back with the cancellation, when it is closed.
    EXPECT_EQ(Central(movements), QStringList{"2.00"});
    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    // "Já existe o pedido 01.20 no banco de dados. Deseja substituí-lo?"
    EXPECT_TRUE(Next());
    ASSERT_TRUE(WaitUntil([&] { return type(20).isEmpty(); }, 20));
    EXPECT_EQ(Central(movements), (QStringList{"2.00", "-2.00"}));
    EXPECT_EQ(Central("select cast(SALDOPREVISTO as numeric(9, 2)) as R from ESTLOTE where LOTE "
                      "= 'DIP2401'"),
              QStringList{"200.00"});
}

// A quantity of 0 refuses the close with the item named, and nothing reaches the central
// database; the quantity cell drops the letters typed into it, and a number typed afterwards
// is taken and closes.
TEST_F(OrderRoadTest, TheCloseTakesOnlyQuantitiesOfAtLeastTheSmallest) {
    LogIn();
    OpenOrderWith(kDipyrone);
    TypeQuantity("0");
    // "Quantidade deve ser igual ou superior a R$ 0.01."
    EXPECT_TRUE(Next());

    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    // "Quantidade vendida do Produto ..."
    EXPECT_TRUE(Next());
    EXPECT_TRUE(Central("select NPEDIDO as R from PEDIDOS where NPEDIDO > 7").isEmpty());
    EXPECT_TRUE(Central("select LOTE as R from MOVEST").isEmpty());

    // Back on the quantity, the grid's steering says once more that 0 will not do.
    ClickQuantity();
    EXPECT_TRUE(Next());
    P().Type("x3y");
    P().Key("Return");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Local("select cast(QDE as numeric(9, 2)) as R from ITENS") ==
                   QStringList{"3.00"};
        },
        10));
    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    ASSERT_TRUE(WaitUntil(
        [&] { return !Central("select NPEDIDO as R from PEDIDOS where NPEDIDO > 7").isEmpty(); },
        20));
    EXPECT_EQ(Central("select cast(PRECOTOTAL as numeric(9, 2)) || ' ' || "
                      "cast(PRECOFINAL as numeric(9, 2)) as R from PEDIDOS where NPEDIDO > 7"),
              QStringList{"13.50 13.50"});
    EXPECT_EQ(Central("select LOTE || ' ' || cast(QUANTIDADE as numeric(9, 2)) as R from MOVEST"),
              QStringList{"DIP2401 3.00"});
}

// A product code longer than the register's codes is not found, and the screen is usable
// afterwards: Esc leaves the entry and "Sai&r" ends the program, through the whole teardown
// of its windows and modules, with a clean status.
TEST_F(OrderRoadTest, ATooLongProductCodeIsNotFoundAndTheScreenStaysUsable) {
    LogIn();
    P().Key("alt+a");
    ASSERT_TRUE(P().TypeIntoField("78910000000111234567"));
    P().Key("Return");
    // "Código ... não encontrado no Cad. de Produtos."
    EXPECT_TRUE(Next());
    P().Key("Escape");
    P().Key("alt+r");
    ASSERT_TRUE(P().Ended(20)) << "\"Sai&r\" did not end the program";
    EXPECT_EQ(P().Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P().Process().exitCode(), 0);
}

// The product entry opens empty for the next item: what was typed for the last one is not
// used again.
TEST_F(OrderRoadTest, TheProductEntryStartsEmptyForTheNextItem) {
    LogIn();
    OpenOrderWith(kDipyrone);
    // "(" in the items grid opens the product entry.
    ClickQuantity();
    P().Key("parenleft");
    EXPECT_EQ(P().FocusedText(), QString());
    P().Key("Return");
    EXPECT_FALSE(P().WaitForMessage(2));
    EXPECT_EQ(Local("select CODPROD as R from ITENS"), QStringList{kDipyrone});
}

// The same product entered again by its code, after "(" or Insert in the items grid, is
// refused with a message: the order keeps its one row of it, the clerk changes that row's
// quantity instead, and the close moves the stock once for the whole quantity.
TEST_F(OrderRoadTest, AProductEnteredAgainIsRefusedAndItsOneRowCloses) {
    LogIn();
    OpenOrderWith(kDipyrone);
    TypeQuantity("3");
    for (const char* key : {"parenleft", "Insert"}) {
        SCOPED_TRACE(key);
        ClickQuantity();
        P().Key(key);
        ASSERT_TRUE(P().TypeIntoField(kDipyrone));
        P().Key("Return");
        // "O produto ... já está neste pedido. Altere a quantidade do item."
        EXPECT_TRUE(Next());
        EXPECT_FALSE(P().WaitForMessage(2));
        EXPECT_EQ(Local("select CODPROD || ' ' || cast(QDE as numeric(9, 2)) as R from ITENS"),
                  QStringList{kDipyrone + " 3.00"});
    }
    ClickQuantity();
    TypeQuantity("5");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Local("select cast(QDE as numeric(9, 2)) as R from ITENS") ==
                   QStringList{"5.00"};
        },
        10));
    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    ASSERT_TRUE(WaitUntil([&] { return Local("select NPEDIDO as R from PEDIDOS").isEmpty(); }, 20));
    EXPECT_EQ(Central("select NUMLOTEMEDICAM || ' ' || cast(QDE as numeric(9, 2)) as R from ITENS "
                      "where NPEDIDO > 7"),
              QStringList{"DIP2401 5.00"});
    EXPECT_EQ(Central("select LOTE || ' ' || cast(QUANTIDADE as numeric(9, 2)) as R from MOVEST"),
              QStringList{"DIP2401 5.00"});
}

// Searching the orders once the last open order is closed starts no order of its own.
TEST_F(OrderRoadTest, SearchingAfterTheLastCloseStartsNoOrder) {
    LogIn();
    OpenOrderWith(kDipyrone);
    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    ASSERT_TRUE(WaitUntil([&] { return Local("select NPEDIDO as R from PEDIDOS").isEmpty(); }, 20));

    P().Click(kSearchOrdersButton.x(), kSearchOrdersButton.y());
    QThread::msleep(kClickPause);
    P().Key("Escape");
    ASSERT_TRUE(P().Terminate());
    EXPECT_TRUE(Local("select NPEDIDO as R from PEDIDOS").isEmpty());
    EXPECT_TRUE(Local("select NPEDIDO as R from ITENS").isEmpty());
}

// The session ends while the clerk types the patient's name: the name is kept with the order.
TEST_F(OrderRoadTest, TheNameBeingTypedIsKeptWhenTheSessionEnds) {
    LogIn();
    OpenOrderWith(kDipyrone);
    P().Click(kPatientField.x(), kPatientField.y());
    ASSERT_TRUE(P().TypeIntoField("JOSE TESTE"));

    ASSERT_TRUE(P().Terminate());

    EXPECT_EQ(Local("select PACIENTE as R from PEDIDOS"), QStringList{"JOSE TESTE"});
}

// Another station holds the central copy of the order being closed again: the close waits for
// the row no longer than the program's lock time-out of five seconds, gives up with its
// message, the order stays whole in the work area, and once the row is free the close goes
// through.
TEST_F(OrderRoadTest, AHeldCentralRowFailsTheCloseInTimeAndTheRetryCloses) {
    AddClosedOrder(P(), 20);
    LogIn();
    DemoProgram::HeldTransaction other(P(), "dados",
                                       "update PEDIDOS set OBS1 = 'OUTRA ESTACAO' where NPEDIDO "
                                       "= 20;");
    DemoProgram::Session monitor(P(), "dados");
    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    // "Já existe o pedido 01.20 no banco de dados. Deseja substituí-lo?"
    EXPECT_TRUE(Next());
    // The engine itself ends the wait: the statement that waits for the row runs in a
    // transaction whose lock time-out is five seconds.
    const QString waiting =
        "select coalesce(max(t.MON$LOCK_TIMEOUT), -2) as R from MON$STATEMENTS s join "
        "MON$TRANSACTIONS t on t.MON$TRANSACTION_ID = s.MON$TRANSACTION_ID where s.MON$STATE = 1 "
        "and s.MON$ATTACHMENT_ID <> current_connection";
    QString lockTimeout;
    EXPECT_TRUE(WaitUntil(
        [&] {
            lockTimeout = monitor.Rows(waiting).value(0);
            return lockTimeout == "5" || P().MessageShown();
        },
        30));
    EXPECT_EQ(lockTimeout, "5") << "the close's wait for the row";
    // "IMPORTANTE: Não foi possível salvar o pedido ..."
    EXPECT_TRUE(P().Acknowledge("Return", 30));
    EXPECT_EQ(Local("select NPEDIDO || ' ' || VETF as R from PEDIDOS"), QStringList{"20 010"});
    EXPECT_EQ(Local("select CODPROD as R from ITENS"), QStringList{kDipyrone});
    EXPECT_EQ(Central("select count(*) as R from MOVEST where NPEDIDO = 20"), QStringList{"1"});

    other.Release();
    P().Click(kCloseOrderButton.x(), kCloseOrderButton.y());
    EXPECT_TRUE(Next());
    ASSERT_TRUE(WaitUntil([&] { return Local("select NPEDIDO as R from PEDIDOS").isEmpty(); }, 20));
    EXPECT_EQ(Central("select ENTREGUEPOR || ' ' || coalesce(OBS1, '-') as R from PEDIDOS where "
                      "NPEDIDO = 20"),
              QStringList{"1 -"});
}

// With mandatory printing and an unprinted order shown, "&Abrir Pedido" is refused: no order
// is started, and the order shown keeps its payment form.
TEST_F(OrderRoadTest, ARefusedNewOrderLeavesTheOrderShownAsItWas) {
    P().Execute("interfac",
                "insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, TIPOPEDIDO, VETF, IMPORTADO, "
                "FORMAPAGAMENTO) values ('01', 20, 'MARIA', 'Pedido', '000', 'R', 'DINHEIRO');");
    LogIn({"IMPRESSAO OBRIGATORIA DA REQUISICAO............: Sim"});
    P().Key("alt+a");
    // "ATENÇÃO: O pedido 01.20 NÃO FOI IMPRESSO AINDA (5)."
    EXPECT_TRUE(Next());
    EXPECT_FALSE(P().WaitForMessage(2));
    ASSERT_TRUE(P().Terminate());
    EXPECT_EQ(Local("select NPEDIDO || ' ' || FORMAPAGAMENTO as R from PEDIDOS"),
              QStringList{"20 DINHEIRO"});
}

}  // namespace
}  // namespace velkoran::testing
