/*
 * Covers opening a new order with "&Abrir Pedido" and moving between open orders on the order
 * screen. Each test writes its settings, starts at the login panel, seeds work-area orders, and
 * only then logs in as maria. It then drives buttons, keys and the PEDIDOS/ITENS datasets,
 * checking labels, focus, work-area rows read through Interface, and the messages collected in
 * prompts_. RefusedNewOrderTest checks that a refused open leaves exactly one message and no
 * half-made order. OpenOrderLimitTest runs the open-order limit through a table of LimitCase rows.
 * The later namespace blocks add the mandatory-print guard, the order-type combo's keys and the
 * stock lookup with no item.
 */
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "platform/text_file.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"
#include "ui/order_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace velkoran::testing {
namespace {

class OpenOrderTest : public LoginTest {
  protected:
    // Only the default agreement setting is written before the program starts at the login panel;
    // the first test passes an agreement and expects it in the new order's CONVENIO.
    void LogInAs(const char* agreement = "") {
        WriteSettings({{"NOME DO CONVENIO PADRAO........................:", agreement}});
        StartAtLoginPanel();
    }
    TForm1& Form() { return *program_->form1; }
    // Reads one column of the highest-numbered order of station 01 in the work area, which is the
    // order just posted. The column name is pasted into the SQL text, so it must be a plain column
    // name.
    QVariant NewOrder(const char* column) {
        return Interface(QStringLiteral("select first 1 %1 from PEDIDOS where ESTACAO = '01' "
                                        "order by NPEDIDO desc")
                             .arg(QLatin1String(column)));
    }
};

TEST_F(OpenOrderTest, ANewOrderGetsTheSellerStationDefaultsAndAgreement) {
    LogInAs("PREFEITURA MUNICIPAL");
    TypeLogin("maria", "1234");
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();

    Form().buttons.BotAddItem->click();
    // Lets the handlers queued by the click run before anything is checked; every click in these
    // tests is followed by this.
    QCoreApplication::processEvents();
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_TRUE(Form().order.Label23->isVisible());
    // Posting writes the inserted row so that its defaults can be read back from the work area:
    // the seller and the deliverer are the logged-in name in capitals.
    DM2->PEDIDOS.Post();
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();

    EXPECT_EQ(NewOrder("VENDEDOR").toString(), "MARIA");
    EXPECT_EQ(NewOrder("TIPOPEDIDO").toString(), "Pedido");
    EXPECT_EQ(NewOrder("ENTREGUEPOR").toString(), "MARIA");
    EXPECT_EQ(NewOrder("FORMAPAGAMENTO").toString(), "CARTAO DE DEBITO");
    EXPECT_EQ(NewOrder("CONVENIO").toString(), "PREFEITURA MUNICIPAL");
    EXPECT_EQ(NewOrder("SITENTREGA").toString(), "P0");
}

TEST_F(OpenOrderTest, OpeningShowsTheOrderAndTheProductEntry) {
    LogInAs();
    // One quote, number 4, already sits in the work area when the clerk logs in.
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");

    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    // The number follows the highest of the station in the work area and the central database.
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.8");
    EXPECT_TRUE(Form().order.LabelNumPedido->isVisible());
    // The order being started is open too: the quote and the new order.
    EXPECT_EQ(Form().order.LQdePed->text(), "Qde Pedidos abertos: 2");
    // The product search panel opens at a fixed place and size on the form.
    EXPECT_EQ(Form().productEntry.PainelPesqItem->geometry(), QRect(104, 85, 585, 176));
    EXPECT_TRUE(Form().productEntry.PainelPesqItem->isVisible());
    // While the product entry is open, the open button and the order-type combo stay disabled and
    // the product code field takes focus.
    EXPECT_FALSE(Form().buttons.BotAddItem->isEnabled());
    EXPECT_FALSE(Form().order.DBComboBox5->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Form().productEntry.EditCodProd);
}

// Moving to another order shows its state; the scroll's rules end on "Pes&quisar Pedidos",
// the state alone on "Sai&r".
TEST_F(OpenOrderTest, MovingToAnOrderShowsItsState) {
    LogInAs();
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    AddWorkAreaOrder("01", 6, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");

    // Moves the dataset onto order 4, the lower of the two seeded numbers.
    DM2->PEDIDOS.First();
    QCoreApplication::processEvents();

    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.4");
    EXPECT_EQ(Form().order.LQdePed->text(), "Qde Pedidos abertos: 2");
    EXPECT_EQ(QApplication::focusWidget(), Form().buttons.BitBtn7);
    // Called on its own here, with no move of the dataset, to see where the state alone sends
    // focus.
    TheOrderControls().ShowOrderState();
    EXPECT_EQ(QApplication::focusWidget(), Form().buttons.FechPedidos);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// The clerk goes from one open order to another with the navigator under the items.
TEST_F(OpenOrderTest, TheNavigatorMovesThroughTheOpenOrders) {
    LogInAs();
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    AddWorkAreaOrder("01", 6, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");
    // Looks up the navigator's tool buttons by object name, so the names used below must match the
    // navigator's child names.
    const auto button = [this](const char* name) {
        return Form().order.DBNavigator2->findChild<QToolButton*>(QLatin1String(name));
    };
    // After login the last added order, 6, is current, so there is no next order and "nbNext" is
    // disabled.
    ASSERT_EQ(Form().order.LabelNumPedido->text(), "01.6");
    EXPECT_FALSE(button("nbNext")->isEnabled());

    button("nbPrior")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.4");
    EXPECT_TRUE(button("nbNext")->isEnabled());

    button("nbLast")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.6");
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// "&Abrir Pedido" ends where its insert refuses or fails, after the one message that says why:
// the order shown keeps its payment form and no new order is left half-made.
class RefusedNewOrderTest : public OpenOrderTest {
  protected:
    // Order 4 is seeded as a "Pedido" and its payment form is set to DINHEIRO. A new order would
    // take CARTAO DE DEBITO, as the first test shows, so a later check can tell whether the shown
    // order's payment form survived the refused open.
    void OpenOver(const char* mandatoryPrint) {
        WriteSettings({{"IMPRESSAO OBRIGATORIA DA REQUISICAO............:", mandatoryPrint}});
        StartAtLoginPanel();
        AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
        UpdateInterface("update PEDIDOS set FORMAPAGAMENTO = 'DINHEIRO' where NPEDIDO = ?", {4});
        TypeLogin("maria", "1234");
    }
    // The prompt count is taken before the click so that only the messages of this action are
    // checked. EXPECT_NO_THROW requires the refusal to reach the clerk as a message rather than as
    // an exception.
    void ExpectNothingChangedAfter(const QString& message) {
        const qsizetype before = prompts_.texts().size();
        EXPECT_NO_THROW(Form().buttons.BotAddItem->click());
        QCoreApplication::processEvents();
        const QStringList shown = prompts_.texts().mid(before);
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown[0].startsWith(message)) << shown[0].toStdString();
        EXPECT_NE(DM2->PEDIDOS.State(), TDataSetState::dsInsert);
        EXPECT_EQ(DM2->PEDIDOS.RecordCount(), 1);
        EXPECT_EQ(DM2->PEDIDOS.FieldByName("FORMAPAGAMENTO").AsString(), "DINHEIRO");
        EXPECT_FALSE(Form().productEntry.PainelPesqItem->isVisible());
        EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 1);
    }
};

TEST_F(RefusedNewOrderTest, TheUnprintedOrderGuardEndsTheAction) {
    // "Sim" turns on mandatory printing, so the unprinted order 4 blocks the open.
    OpenOver("Sim");
    ExpectNothingChangedAfter("ATENÇÃO: O pedido 01.4 NÃO FOI IMPRESSO AINDA (5).");
}

TEST_F(RefusedNewOrderTest, AnUnreachableCentralDatabaseEndsTheActionWithTheCause) {
    OpenOver("Nao");
    // The central connection is closed and pointed at a database that cannot be reached, so
    // fetching the new order's number fails. The message is then expected to begin with the fixed
    // text and go on with the cause.
    DM->SQLConnection1.Close();
    DM->SQLConnection1.SetParamValue("Database", "127.0.0.1/1:C:\\velkoran\\dados\\x.bd");
    ExpectNothingChangedAfter("Não foi possível obter o número do novo pedido: ");
}

// Items that a program killed in the middle of an order left without their order come back
// at the next login as an order of the clerk, with the totals of its items; the next new
// order takes the number after them and shows none of them.
TEST_F(OpenOrderTest, ItemsLeftWithoutTheirOrderComeBackAsAnOrderOfTheirOwn) {
    LogInAs();
    // An item of order 9 is put in the work area with no PEDIDOS row for it. VALTOT 9 and DESCDIN
    // 1 become the recovered order's PRECOTOTAL 9 and DESCONTO 1, and PRECOFINAL is 9 − 1 = 8.
    UpdateInterface(
        "insert into ITENS (ESTACAO, NPEDIDO, CODPROD, NUMLOTEMEDICAM, DESCRICAO, "
        "QDE, VALTOT, DESCDIN, CUSTOT, ORDEM) values ('01', 9, '7891000000011', "
        "'DIP2401', 'DIPIRONA', 2, 9, 1, 4, 1)",
        {});
    TypeLogin("maria", "1234");

    // The only message at login is the notice naming the recovered order.
    ASSERT_EQ(prompts_.texts().size(), 1);
    EXPECT_TRUE(prompts_.texts()[0].contains("recuperados no(s) pedido(s) 01.9."))
        << prompts_.texts()[0].toStdString();
    const QString order = "from PEDIDOS where ESTACAO = '01' and NPEDIDO = 9";
    EXPECT_EQ(Interface("select VENDEDOR " + order).toString(), "MARIA");
    EXPECT_EQ(Interface("select IMPORTADO " + order).toString(), "R");
    EXPECT_EQ(Interface("select PRECOTOTAL " + order).toDouble(), 9.0);
    EXPECT_EQ(Interface("select DESCONTO " + order).toDouble(), 1.0);
    EXPECT_EQ(Interface("select PRECOFINAL " + order).toDouble(), 8.0);
    EXPECT_EQ(Interface("select FORMAPAGAMENTO " + order).toString(), "CARTAO DE DEBITO");
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.9");
    EXPECT_EQ(DM2->ITENS.RecordCount(), 1);

    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    // The new order takes 10, the number after the recovered 9, and the item list starts empty.
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.10");
    EXPECT_TRUE(DM2->ITENS.IsEmpty());
}

// One row of the limit table. The name labels the test, file is the text written to qdemaxped.txt,
// openOrders is how many orders are seeded, and refusal is the number the message quotes.
struct LimitCase {
    const char* name;
    const char* file;  // nothing: no file
    int openOrders;
    const char* refusal;  // nothing: the order opens
};

// Makes googletest print a case by its name alone.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenOrderLimitTest : public OpenOrderTest, public ::testing::WithParamInterface<LimitCase> {};

// The button refuses only above its limit; the insert's own limit file ("1000") is written
// ahead so that only the button's rule is seen.
TEST_P(OpenOrderLimitTest, TheButtonRefusesAboveItsLimit) {
    const LimitCase& c = GetParam();
    LogInAs();
    ASSERT_TRUE(writeLines(ProgramPath("qdemaxped.txt"), {"1000"}));
    // Overwrites the "1000" written just before with this case's text, which need not be a number.
    if (c.file != nullptr) {
        ASSERT_TRUE(writeLines(ProgramPath("qdemaxped.txt"), {c.file}));
    }
    for (int number = 1; number <= c.openOrders; ++number)
        AddWorkAreaOrder("01", number * 10, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");
    // Taken after login so that the refused case can check that no row was added.
    const int before = DM2->PEDIDOS.RecordCount();

    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();

    if (c.refusal == nullptr) {
        EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
        EXPECT_EQ(DM2->PEDIDOS.State(), TDataSetState::dsInsert);
    } else {
        // In every refusing row the quoted number equals openOrders, not the file's limit: six
        // open against a limit of five quotes "6".
        EXPECT_EQ(prompts_.texts(),
                  QStringList{QStringLiteral("Não é permitido manter mais que ") +
                              QString::fromUtf8(c.refusal) +
                              " pedidos abertos. Para abrir um novo pedido será necessário "
                              "fechar um ou mais dos pedidos que encontram-se abertos no "
                              "momento."});
        EXPECT_NE(DM2->PEDIDOS.State(), TDataSetState::dsInsert);
        EXPECT_EQ(DM2->PEDIDOS.RecordCount(), before);
    }
}

// The last argument names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Limits, OpenOrderLimitTest,
                         ::testing::Values(LimitCase{"FourOpenUnderTheFileLimitFive", "5", 4,
                                                     nullptr},
                                           LimitCase{"SixOpenOverTheFileLimitFive", "5", 6, "6"},
                                           LimitCase{"NotANumberCountsAsFive", "muitos", 6, "6"},
                                           LimitCase{"TwoOverLimitOne", "1", 2, "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkoran::testing

namespace velkoran::testing {
namespace {

// With mandatory printing the clerk cannot leave an unprinted order: each move away warns
// and lands back on it.
TEST_F(OpenOrderTest, AnUnprintedOrderCannotBeLeft) {
    // Order 4 is an unprinted "Pedido" under mandatory printing, and order 6 is a quote after it.
    WriteSettings({{"IMPRESSAO OBRIGATORIA DA REQUISICAO............:", "Sim"}});
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    AddWorkAreaOrder("01", 6, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");
    const QString warning = "ATENÇÃO: O pedido 01.4 NÃO FOI IMPRESSO AINDA (3).";
    EXPECT_EQ(prompts_.texts(), QStringList{warning});
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 4);

    // Moving to the last order, 6, warns again and leaves order 4 current and shown.
    DM2->PEDIDOS.Last();

    EXPECT_EQ(prompts_.texts(), (QStringList{warning, warning}));
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 4);
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.4");
}

}  // namespace
}  // namespace velkoran::testing

namespace velkoran::testing {
namespace {

// The order type changes with the mouse only; Enter moves on.
TEST_F(OpenOrderTest, TheTypeComboIgnoresKeysButEnter) {
    LogInAs();
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");
    QComboBox& types = *Form().order.DBComboBox5;
    types.setFocus();
    const QString type = types.currentText();

    // None of these keys may change the selected type or move focus away.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_P, Qt::Key_End, Qt::Key_Space})
        PressKey(&types, key);

    EXPECT_EQ(types.currentText(), type);
    EXPECT_EQ(QApplication::focusWidget(), &types);
    // Return is the only key tried that moves focus off the combo.
    PressKey(&types, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), &types);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

TEST_F(OpenOrderTest, ConsultingStockNeedsAnItem) {
    LogInAs();
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    TypeLogin("maria", "1234");

    // The button is clicked once with the items closed and once with them open but empty. Each
    // path gives the no-item message with its own number, and the button stays enabled afterwards.
    DM2->ITENS.Close();
    Form().buttons.BitBtn2->click();
    DM2->ITENS.Open();
    Form().buttons.BitBtn2->click();

    EXPECT_EQ(prompts_.texts(),
              (QStringList{"(1) Ainda não foi incluido nenhum item neste pedido.",
                           "(2) Ainda não foi incluido nenhum item neste pedido."}));
    EXPECT_TRUE(Form().buttons.BitBtn2->isEnabled());
}

}  // namespace
}  // namespace velkoran::testing
