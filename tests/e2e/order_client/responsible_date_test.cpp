#include "data/modules/tdm2.h"
#include "data/rules/work_area_state.h"
#include "tests/e2e/order_client/client_screen_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/client_header.h"
#include "ui/form1/delivery_choice.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace velkoran::testing {
namespace {

class ResponsibleDateTest : public ClientScreenTest {
  protected:
    void SetOrder(const char* column, const QVariant& value) {
        DM2->PEDIDOS.Edit();
        DM2->PEDIDOS.FieldByName(QLatin1String(column)).SetValue(value);
        DM2->PEDIDOS.Post();
        QCoreApplication::processEvents();
    }
    QString DefaultResponsible() const {
        return Interface("select RECEBIDOPOR from PADRAO").toString();
    }
    const QString warning_ = "ATENÇÃO: O nome do vendedor não foi informado.";
};

struct ResponsibleCase {
    const char* typed;
    const char* shown;  // after Enter
    bool stays;         // the focus stays on the field
};

// A number below 100000 is a seller's code: Enter puts back the name the field had on entry.
// A name moves on, and leaving the field makes it the default of the next orders.
TEST_F(ResponsibleDateTest, TheResponsibleTakesNamesNotSellerCodes) {
    LogInOverOrder();
    SetOrder("RECEBIDOPOR", "MARIA");
    QComboBox& responsible = *Form().order.DBEdit18;
    const int sellers = responsible.count();
    Focus(&responsible);
    EXPECT_EQ(responsible.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(DM2->PEDIDOS.State(), TDataSetState::dsEdit);

    const ResponsibleCase cases[] = {
        {"123", "MARIA", true}, {"99999", "MARIA", true}, {"JOAO", "JOAO", false}};
    for (const ResponsibleCase& c : cases) {
        TypeOver(&responsible, c.typed);
        PressEnter(&responsible);
        EXPECT_EQ(responsible.currentText(), QString(c.shown)) << c.typed;
        EXPECT_EQ(Order("RECEBIDOPOR"), QString(c.shown)) << c.typed;
        EXPECT_EQ(QApplication::focusWidget() == &responsible, c.stays) << c.typed;
    }
    EXPECT_EQ(responsible.count(), sellers) << "a typed name is no new seller";
    EXPECT_EQ(responsible.palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(DefaultResponsible(), "JOAO");
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// With the attendant mandatory, leaving the date without a responsible warns once and takes
// the clerk to the responsible, which is yellow while empty; leaving that empty warns again,
// once, and the date field it was left for is not left in turn.
TEST_F(ResponsibleDateTest, TheSellerWarningShowsOncePerExit) {
    LogInOverOrder({{"ATENDENTE OBRIGATORIO..........................:", "Sim"}});
    OrderPanel& order = Form().order;
    ASSERT_EQ(order.DBEdit18->currentText(), "");

    Focus(order.DBEdit14);
    Focus(order.DBEdit4);
    EXPECT_EQ(prompts_.texts(), QStringList{warning_});
    EXPECT_EQ(QApplication::focusWidget(), order.DBEdit18);
    EXPECT_EQ(order.DBEdit18->palette().color(QPalette::Base), QColor(Qt::yellow));

    Focus(order.DBEdit14);
    EXPECT_EQ(prompts_.texts(), QStringList(2, warning_));
    EXPECT_EQ(QApplication::focusWidget(), order.DBEdit18);

    TypeAndLeave(order.DBEdit18, "ANA");
    Focus(order.DBEdit14);
    Focus(order.DBEdit4);
    EXPECT_EQ(prompts_.texts(), QStringList(2, warning_));
}

// Esc in the date of an unpaid order does not reach the window's "Sai&r".
TEST_F(ResponsibleDateTest, EscInTheDateOfAnUnpaidOrderIsSwallowed) {
    LogInOverOrder();
    Focus(Form().order.DBEdit14);
    QTest::keyClick(Form().order.DBEdit14, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Form().order.DBEdit14);
}

TEST_F(ResponsibleDateTest, TheCalendarRefusesWithoutAnOpenOrder) {
    WriteSettings();
    StartAtLoginPanel();
    TypeLogin("maria", "1234");
    ASSERT_TRUE(DM2->PEDIDOS.IsEmpty());

    Form().order.SpeedButton1->click();

    EXPECT_EQ(prompts_.texts(), QStringList{"Primeiro abra um novo pedido."});
    EXPECT_FALSE(Form().orderDate.Painel_Data_Pedido->isVisible());

    // A new order is open before its first post.
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(DM2->PEDIDOS.State(), TDataSetState::dsInsert);
    Form().order.SpeedButton1->click();
    EXPECT_EQ(prompts_.texts(), QStringList{"Primeiro abra um novo pedido."});
    EXPECT_TRUE(Form().orderDate.Painel_Data_Pedido->isVisible());
    EXPECT_EQ(Form().orderDate.MonthCalendar1()->selectedDate(),
              DM2->PEDIDOS.FieldByName("DATAPEDIDO").AsDateTime().date());
}

// The calendar opens on the order's date; confirming writes the date chosen and takes the
// clerk to the responsible; closing changes nothing.
TEST_F(ResponsibleDateTest, TheCalendarSetsTheOrdersDate) {
    LogInOverOrder();
    SetOrder("DATAPEDIDO", QDateTime(QDate(2026, 12, 11), {}));
    OrderDatePanel& date = Form().orderDate;

    Form().order.SpeedButton1->click();
    ASSERT_TRUE(date.Painel_Data_Pedido->isVisible());
    EXPECT_EQ(date.MonthCalendar1()->selectedDate(), QDate(2026, 12, 11));
    EXPECT_EQ(QApplication::focusWidget(), date.BitBtn3);
    date.MonthCalendar1()->setSelectedDate(QDate(2026, 12, 15));
    date.BitBtn3->click();
    QCoreApplication::processEvents();

    EXPECT_FALSE(date.Painel_Data_Pedido->isVisible());
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("DATAPEDIDO").AsDateTime().date(), QDate(2026, 12, 15));
    EXPECT_EQ(QApplication::focusWidget(), Form().order.DBEdit18);
    EXPECT_TRUE(Form().order.DBEdit14->text().startsWith("15/12/"))
        << Form().order.DBEdit14->text().toStdString();

    Form().order.SpeedButton1->click();
    date.MonthCalendar1()->setSelectedDate(QDate(2026, 12, 20));
    Form().client->BitBtn1->click();
    EXPECT_FALSE(date.Painel_Data_Pedido->isVisible());
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("DATAPEDIDO").AsDateTime().date(), QDate(2026, 12, 15));
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// The delivery label shows the place of the current order; a click on it offers the two
// places until Timer2 ticks, and a choice is the order's.
TEST_F(ResponsibleDateTest, TheDeliveryPlaceIsShownAndChosen) {
    WriteSettings();
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    AddWorkAreaOrder("01", 6, "MARIA", "Pedido", "", "R");
    UpdateInterface("update PEDIDOS set CODENTREGA = ? where NPEDIDO = ?", {"US", 6});
    TypeLogin("maria", "1234");
    DeliveryChoice& delivery = *Form().delivery;
    DM2->PEDIDOS.Locate("NPEDIDO", {6});
    EXPECT_EQ(delivery.PainelEntrega->text(), "Na Unid. de Saúde");
    DM2->PEDIDOS.Locate("NPEDIDO", {4});
    EXPECT_EQ(delivery.PainelEntrega->text(), "Entrega na Farmácia");
    EXPECT_FALSE(
        delivery.BotDomicilio->geometry().intersects(Form().buttons.FechPedidos->geometry()));

    QTest::mouseClick(delivery.PainelEntrega, Qt::LeftButton);
    EXPECT_TRUE(delivery.BotLoja->isVisible());
    EXPECT_TRUE(delivery.BotDomicilio->isVisible());
    EXPECT_TRUE(WaitUntil([&delivery] { return !delivery.BotLoja->isVisible(); }));
    EXPECT_FALSE(delivery.BotDomicilio->isVisible());

    WorkArea().HeaderChanged = false;
    QTest::mouseClick(delivery.PainelEntrega, Qt::LeftButton);
    QTest::mouseClick(delivery.BotDomicilio, Qt::LeftButton);
    EXPECT_EQ(delivery.PainelEntrega->text(), "Na Unid. de Saúde");
    EXPECT_FALSE(delivery.BotDomicilio->isVisible());
    EXPECT_TRUE(WorkArea().HeaderChanged);
    DM2->PEDIDOS.Post();
    EXPECT_EQ(Stored("CODENTREGA"), "US");
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

}  // namespace
}  // namespace velkoran::testing
