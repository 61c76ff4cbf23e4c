#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/order_entry_events.h"
#include "tests/e2e/order_client/client_screen_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/order_controls.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace velkoran::testing {
namespace {

using UnitFieldTest = ClientScreenTest;

struct UnitCase {
    const char* typed;
    const char* bedNumber;
    const char* name;  // the order's, stored
    const char* phone;
};

// A name one unit has, or a bed number that is a unit's telephone, takes the unit without the
// dialog; the order is saved with it.
TEST_F(UnitFieldTest, LeavingTheUnitTakesAConclusiveMatch) {
    LogInOverOrder();
    AddUnit(3, "UBS LESTE", "3333-3000");
    const UnitCase cases[] = {
        {"UBS VILA NOVA", "", "UBS VILA NOVA", "(11) 3333-2000"},
        {"HOSPITAL REGIONAL", "3333-3000", "UBS LESTE", "3333-3000"},
    };
    WhenDialogShows([](TForm3&) { ADD_FAILURE() << "the dialog showed"; });
    for (const UnitCase& c : cases) {
        TypeAndLeave(Form().order.DBEdit2, c.bedNumber);
        TypeAndLeave(Form().order.DBEdit1, c.typed);
        EXPECT_EQ(Stored("NOME"), QString(c.name)) << c.typed;
        EXPECT_EQ(Stored("FONE"), QString(c.phone)) << c.typed;
        EXPECT_EQ(Form().order.DBEdit1->text(), QString(c.name)) << c.typed;
    }
    EXPECT_FALSE(dialogShown_);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// The start of two units' names opens the dialog on the list of both; the one chosen is the
// order's, and the unit chosen from the list is known to the order rules. The address lines it
// left are the current order's only.
TEST_F(UnitFieldTest, AnInconclusiveNameOpensTheListAndTheChoiceIsTheOrders) {
    LogInOverOrder();
    AddUnit(3, "UBS CENTRO", "(11) 4444-0001");
    AddUnit(4, "UBS CENTRO", "(11) 4444-0002");
    QStringList listed;
    WhenDialogShows([&listed](TForm3& dialog) {
        ASSERT_FALSE(dialog.PainelCliProcura->isHidden());
        TClientDataSet& units = DM->CLIENTES;
        for (units.First(); !units.Eof(); units.Next())
            listed << units.FieldByName("FONE").AsString();
        units.Locate("FONE", {"(11) 4444-0002"});
        dialog.BotCliEnter->click();
    });

    TypeAndLeave(Form().order.DBEdit1, "UBS C");

    EXPECT_TRUE(dialogShown_);
    EXPECT_EQ(listed, QStringList({"(11) 4444-0001", "(11) 4444-0002"}));
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(Order("NOME"), "UBS CENTRO");
    EXPECT_EQ(Order("FONE"), "(11) 4444-0002");
    EXPECT_EQ(Order("CODIGOCLIENTE"), "4");
    EXPECT_TRUE(CurrentClerkActivity().HealthUnitFromList);
    EXPECT_EQ(Form3->Values.Address1, "RUA 4");
    EXPECT_EQ(Form3->Values.Address2, "01000-000  BLOCO B  SAO PAULO  SP");
    TheOrderControls().ShowOrderState();
    EXPECT_EQ(Form3->Values.Address1, "");
    EXPECT_EQ(Form3->Values.Address2, "");
}

// A name that matches no unit, without a bed number, lists every unit; leaving the dialog
// with "Voltar" keeps the name typed.
TEST_F(UnitFieldTest, AnUnknownNameListsEveryUnit) {
    LogInOverOrder();
    int rows = 0;
    WhenDialogShows([&rows](TForm3& dialog) {
        EXPECT_FALSE(dialog.PainelCliProcura->isHidden());
        rows = DM->CLIENTES.RecordCount();
        dialog.FechPedidos->click();
    });

    TypeAndLeave(Form().order.DBEdit1, "POSTO DESCONHECIDO");

    EXPECT_TRUE(dialogShown_);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Order("NOME"), "POSTO DESCONHECIDO");
    EXPECT_FALSE(CurrentClerkActivity().HealthUnitFromList);
}

// Logging in leaves the login panel without entering the order's unit: an order whose unit is
// unknown does not open the health-unit dialog at the login.
TEST_F(UnitFieldTest, LoggingInLooksUpNoUnit) {
    WriteSettings();
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    UpdateInterface("update PEDIDOS set NOME = 'POSTO DESCONHECIDO' where NPEDIDO = ?", {4});
    WhenDialogShows([](TForm3&) {});

    TypeLogin("maria", "1234");
    QCoreApplication::processEvents();

    EXPECT_FALSE(dialogShown_);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    // Where the rules of the orders' opening scroll leave it.
    EXPECT_EQ(QApplication::focusWidget(), Form().buttons.BitBtn7);
}

// The unit's field takes the info colour while the clerk is in it; Enter moves through the
// header, and the patient's name is written as a person's name.
TEST_F(UnitFieldTest, TheHeaderFieldsColourMoveOnAndFormatThePatient) {
    LogInOverOrder();
    OrderPanel& order = Form().order;
    const QColor window = QApplication::palette().color(QPalette::Base);
    Focus(order.DBEdit1);
    EXPECT_EQ(order.DBEdit1->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));

    PressEnter(order.DBEdit1);
    EXPECT_EQ(QApplication::focusWidget(), order.DBEdit2);
    EXPECT_EQ(order.DBEdit1->palette().color(QPalette::Base), window);
    EXPECT_EQ(order.DBEdit2->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    TypeAndLeave(order.DBEdit2, "12");
    TypeAndLeave(order.DBEdit3, "  MARIA DA  SILVA SANTOS OLIVEIRA ");
    EXPECT_EQ(QApplication::focusWidget(), order.DBEdit4);
    EXPECT_EQ(order.DBEdit3->palette().color(QPalette::Base), window);
    // The label's accelerator and a click on it bring the clerk back to the unit.
    QTest::keyClick(&Form(), Qt::Key_U, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), order.DBEdit1);
    Focus(order.DBEdit4);
    QTest::mouseClick(order.Label1, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), order.DBEdit1);
    Focus(order.DBEdit4);
    TypeAndLeave(order.DBEdit4, "(11) 9999-0000");
    DM2->PEDIDOS.Post();

    EXPECT_EQ(Stored("MATRICULA"), "12");
    EXPECT_EQ(Stored("PACIENTE"), "Maria da Silva S. Oliveira");
    EXPECT_EQ(Stored("FONEPACIENTE"), "(11) 9999-0000");
    EXPECT_EQ(order.DBEdit3->text(), "Maria da Silva S. Oliveira");

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// On a closed order the guarded fields ask for the supervisor's code and do nothing else; the
// order-state display's own focus moves across them ask for nothing.
TEST_F(UnitFieldTest, AClosedOrdersGuardedFieldsAskForTheCode) {
    LogInOverOrder({{"BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO.:", "Bloquear"},
                    {"ATENDENTE OBRIGATORIO..........................:", "Sim"}},
                   "01");
    OrderPanel& order = Form().order;
    WhenDialogShows([](TForm3&) { ADD_FAILURE() << "the dialog showed"; });
    const QColor window = QApplication::palette().color(QPalette::Base);

    for (QWidget* field :
         std::initializer_list<QWidget*>{order.DBEdit1, order.DBEdit14, order.DBEdit18}) {
        const int before = codeRequests_;
        Focus(field);
        EXPECT_TRUE(Form().password->isVisible()) << field->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), Form().password->Edit1)
            << field->objectName().toStdString();
        EXPECT_GT(codeRequests_, before) << field->objectName().toStdString();
        EXPECT_EQ(field->palette().color(QPalette::Base), window)
            << field->objectName().toStdString();
        Form().password->hide();
    }
    // Left without a responsible, the responsible field still warns, once: that check comes
    // before the lock test, and the focus stays on the code. The date field's check and the
    // unit's look-up did not run.
    EXPECT_EQ(prompts_.texts(), QStringList{"ATENÇÃO: O nome do vendedor não foi informado."});
    EXPECT_FALSE(dialogShown_);
}

TEST_F(UnitFieldTest, TheOrderStatesOwnFocusMovesAskForNoCode) {
    WriteSettings({{"BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO.:", "Bloquear"}});
    StartAtLoginPanel();
    WatchCodeRequests();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "01", "R");
    AddWorkAreaOrder("01", 6, "MARIA", "Orçam", "01", "R");
    TypeLogin("maria", "1234");
    DM2->PEDIDOS.Locate("NPEDIDO", {6});
    QCoreApplication::processEvents();
    Focus(Form().order.DBEdit14);
    ASSERT_EQ(QApplication::focusWidget(), Form().order.DBEdit14);

    DM2->PEDIDOS.Locate("NPEDIDO", {4});
    QCoreApplication::processEvents();

    EXPECT_EQ(codeRequests_, 0);
    EXPECT_FALSE(Form().password->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Form().buttons.BitBtn7);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

}  // namespace
}  // namespace velkoran::testing
