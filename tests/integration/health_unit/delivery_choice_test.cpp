/*
 * Tests the delivery place indicator and its two choice buttons: the caption and colours chosen
 * from a place code, the timer that hides the buttons again, and how a choice marks the open order
 * and the work area's changed flags. An order must be open, otherwise the choices only show a
 * prompt.
 */
#include "tests/integration/health_unit/health_unit_fixture.h"

#include "data/rules/work_area_state.h"
#include "ui/form1/delivery_choice.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace velkoran::testing {
namespace {

// Only "US" gives the health-unit look; any other code, including the empty and unknown ones, gets
// the pharmacy look.
TEST(DeliveryLookFor, TheHealthUnitOrElseThePharmacy) {
    EXPECT_EQ(DeliveryLookFor("US").caption, "Na Unid. de Saúde");
    EXPECT_EQ(DeliveryLookFor("US").background, clGreen);
    EXPECT_EQ(DeliveryLookFor("US").font, clWhite);
    for (const char* place : {"FA", "", "XX"}) {
        EXPECT_EQ(DeliveryLookFor(place).caption, "Entrega na Farmácia") << place;
        EXPECT_EQ(DeliveryLookFor(place).font, clNavy) << place;
    }
}

class DeliveryChoiceTest : public HealthUnitTest {
  protected:
    QWidget window_;
    // Declared after window_, so it is built on a parent that already exists and is destroyed
    // before it.
    DeliveryChoice choice_{&window_};
};

// The choices show for one tick of the timer, which runs from the start.
TEST_F(DeliveryChoiceTest, TheChoicesShowUntilTheTimerTicks) {
    EXPECT_TRUE(choice_.Timer2->isActive());
    EXPECT_EQ(choice_.Timer2->interval(), 1000);
    EXPECT_EQ(choice_.PainelEntrega->text(), "Entrega na Farmácia");
    choice_.ShowPlace(true);
    EXPECT_EQ(choice_.PainelEntrega->text(), "Na Unid. de Saúde");
    // A tick stops the timer; a click on the panel shows both buttons and starts the timer again,
    // and the next tick hides them.
    choice_.Timer2Timer();
    EXPECT_FALSE(choice_.Timer2->isActive());
    choice_.PainelEntregaClick();
    EXPECT_FALSE(choice_.BotLoja->isHidden());
    EXPECT_FALSE(choice_.BotDomicilio->isHidden());
    EXPECT_TRUE(choice_.Timer2->isActive());
    choice_.Timer2Timer();
    EXPECT_TRUE(choice_.BotLoja->isHidden());
    EXPECT_TRUE(choice_.BotDomicilio->isHidden());
    EXPECT_FALSE(choice_.Timer2->isActive());
}

TEST_F(DeliveryChoiceTest, AChoiceMarksTheOrderAndShowsThePlace) {
    choice_.PainelEntregaClick();
    choice_.BotLojaClick();
    // The store button writes "FA", leaves the order in edit, and marks both the order and its
    // header as changed in the work area.
    EXPECT_EQ(Order("CODENTREGA"), "FA");
    EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsEdit);
    EXPECT_EQ(choice_.PainelEntrega->text(), "Entrega na Farmácia");
    EXPECT_TRUE(choice_.BotLoja->isHidden());
    EXPECT_TRUE(WorkArea().OrderChanged);
    EXPECT_TRUE(WorkArea().HeaderChanged);
    choice_.BotDomicilioClick();
    EXPECT_EQ(Order("CODENTREGA"), "US");
    EXPECT_EQ(choice_.PainelEntrega->text(), "Na Unid. de Saúde");
    // The green background is clGreen as a Qt colour, with a white font.
    EXPECT_EQ(choice_.PainelEntrega->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    EXPECT_EQ(choice_.PainelEntrega->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(DeliveryChoiceTest, WithoutAnOpenOrderOnlyTheMessageShows) {
    // With the order closed, each click only shows the prompt, the buttons stay hidden and the
    // header is not marked changed.
    dm2_->PEDIDOS.Close();
    choice_.PainelEntregaClick();
    choice_.BotDomicilioClick();
    EXPECT_TRUE(choice_.BotLoja->isHidden());
    EXPECT_EQ(prompts_.texts(),
              QStringList(2, "Primeiro crie um novo pedido, depois volte aqui e tente novamente."));
    EXPECT_FALSE(WorkArea().HeaderChanged);
}

}  // namespace
}  // namespace velkoran::testing
