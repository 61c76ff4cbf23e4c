// The order type as the clerk changes it: a choice in the type combo of the order screen, over
// the order the work area holds, whatever the combo showed before.
#include "data/modules/tdm2.h"
#include "tests/e2e/login/login_fixture.h"
#include "ui/form1/tform1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPalette>
#include <QPushButton>

namespace velkoran::testing {
namespace {

const QString kCancelQuestion = "Tem certeza que deseja cancelar este pedido?";
const QString kReversalQuestion = "Posso fazer o estorno do estoque?";
const QString kConfirmedRefusal =
    "Este pedido já foi confirmado. Se preferir pode Cancelar o pedido.";

class OrderTypeTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    QComboBox& Combo() { return *Form().order.DBComboBox5; }
    QString StoredType(int number) {
        return Interface("select TIPOPEDIDO from PEDIDOS where ESTACAO = '01' and NPEDIDO = ?",
                         {number})
            .toString();
    }
    // The clerk picks the type from the combo's list with the mouse.
    void Choose(const QString& type) {
        Combo().setFocus();
        const int index = Combo().findText(type);
        ASSERT_GE(index, 0) << type.toStdString() << " is not offered";
        Combo().setCurrentIndex(index);
        emit Combo().activated(index);
        QCoreApplication::processEvents();
    }
    QStringList Choices() {
        QStringList items;
        for (int i = 0; i < Combo().count(); ++i)
            items << Combo().itemText(i);
        return items;
    }
};

const QStringList kTypes = {"Pedido", "Orçam", "Cancel", "Repos", "Remanej"};

// Every stored type against every type offered, on closed orders (the closed flag is what the
// refusal and the reversal look at). The stock reversal is declined here: what it writes is
// seen by the test of the program run as a child process.
TEST_F(OrderTypeTest, EveryStoredTypeAgainstEveryChoice) {
    StartAtLoginPanel();
    // One closed order for each pair: order 1FT holds type F and is given type T.
    const auto number = [](qsizetype from, qsizetype to) { return int(100 + from * 10 + to); };
    for (qsizetype from = 0; from < kTypes.size(); ++from) {
        for (qsizetype to = 0; to < kTypes.size(); ++to)
            AddWorkAreaOrder("01", number(from, to), "MARIA", kTypes[from], "010", "R");
    }
    TypeLogin("maria", "1234");
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();

    for (qsizetype from = 0; from < kTypes.size(); ++from) {
        const QString stored = kTypes[from];
        for (qsizetype to = 0; to < kTypes.size(); ++to) {
            const QString chosen = kTypes[to];
            SCOPED_TRACE((stored + " -> " + chosen).toStdString());
            // Another order shown first: the combo shows the order's own type when the clerk
            // comes to it, never a type left over from the other.
            ASSERT_TRUE(DM2->PEDIDOS.Locate("NPEDIDO", {number(to, from)}));
            ASSERT_TRUE(DM2->PEDIDOS.Locate("NPEDIDO", {number(from, to)}));
            ASSERT_EQ(Combo().currentText(), stored);
            if (stored == "Cancel") {
                EXPECT_EQ(Choices(), QStringList{"Cancel"});
                continue;
            }
            const qsizetype before = prompts_.texts().size();
            QStringList asked;
            QString expected = chosen;
            if (chosen == "Cancel") {
                prompts_.answer(mrYes, kCancelQuestion);
                asked << kCancelQuestion;
                if (stored == "Pedido" || stored == "Repos") {
                    prompts_.answer(mrNo, kReversalQuestion);
                    asked << kReversalQuestion;
                }
            } else if (stored == "Pedido" && chosen == "Orçam") {
                asked << kConfirmedRefusal;
                expected = "Pedido";
            }

            Choose(chosen);

            EXPECT_EQ(prompts_.texts().mid(before), asked);
            EXPECT_EQ(prompts_.pendingAnswers(), 0u);
            EXPECT_EQ(StoredType(number(from, to)), expected);
            EXPECT_EQ(Combo().currentText(), expected);
        }
    }
}

// An open order may become a quote, and a cancelled open order asks for no reversal: there is
// no stock of it to put back.
TEST_F(OrderTypeTest, AnOpenOrderBecomesAQuoteOrIsCancelledWithoutReversal) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "000", "R");
    AddWorkAreaOrder("01", 5, "MARIA", "Pedido", "000", "R");
    TypeLogin("maria", "1234");

    DM2->PEDIDOS.Locate("NPEDIDO", {4});
    Choose("Orçam");
    DM2->PEDIDOS.Locate("NPEDIDO", {5});
    prompts_.answer(mrYes, kCancelQuestion);
    Choose("Cancel");

    EXPECT_EQ(prompts_.texts(), QStringList{kCancelQuestion});
    EXPECT_EQ(StoredType(4), "Orçam");
    EXPECT_EQ(StoredType(5), "Cancel");
    DM2->PEDIDOS.Locate("NPEDIDO", {4});
    EXPECT_EQ(Combo().currentText(), "Orçam");
    EXPECT_TRUE(Choices().contains("Pedido"));
}

// Like the other fields of the order's header, the type box has the colour of tooltips while
// the clerk is in it, and the window's colour again once the clerk leaves it.
TEST_F(OrderTypeTest, TheTypeBoxIsColouredWhileTheClerkIsInIt) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "000", "R");
    TypeLogin("maria", "1234");
    ShowAndActivate();
    const QColor window = QPalette().color(QPalette::Base);
    Combo().setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(Combo().palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(Combo().palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    Form().buttons.BitBtn7->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(Combo().palette().color(QPalette::Base), window);
}

}  // namespace
}  // namespace velkoran::testing
