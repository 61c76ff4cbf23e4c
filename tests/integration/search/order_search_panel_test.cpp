/*
 * Drives the order search panel with real key presses in a shown, active window. Arrows move the
 * focus among the search edits and the days field, Enter runs a search and moves to its grid, and
 * the abandon button hides the panel. The panel's button callback is recorded, so the tests see
 * the order buttons disabled on opening and enabled on leaving.
 */
#include "ui/search/order_search_panel.h"
#include "data/schema/column_lists.h"
#include "tests/integration/data_rules/rules_fixture.h"
#include "tests/support/widget_application.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;
using velkoran::testing::WidgetApplication;

namespace {

class OrderSearchPanelTest : public RulesTest {
  protected:
    void SetUp() override {
        // The order lies 900 days back, yet the number search below still finds it.
        CreateModules({{"PEDIDOS",
                        kCentral,
                        {{"ESTACAO", "AB"},
                         {"NPEDIDO", 12},
                         {"NOME", "Clinica Sul"},
                         {"DATAPEDIDO", clock_.now().date().addDays(-900)}}}});
        SetColumnLists();
        panel_ = std::make_unique<OrderSearchPanel3>(&window_, *dm_, *dm2_);
        panel_->Search.Columns = CamposPedidos;
        panel_->SetOrderButtonsEnabled = [this](bool enabled) {
            calls_ << QStringLiteral("buttons %1").arg(enabled);
        };
        window_.resize(800, 600);
        window_.show();
        QApplication::setActiveWindow(&window_);
        // Key clicks go to the focus widget, so the window must be active before the panel opens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        // Opening the panel is what disables the order buttons, the first recorded call.
        ASSERT_TRUE(panel_->Search.BitBtn7Click());
    }

    QWidget* Focused() const { return QApplication::focusWidget(); }

    // Declared before the window, so the application exists before any widget member is built.
    QApplication& app_ = WidgetApplication();
    QWidget window_;
    std::unique_ptr<OrderSearchPanel3> panel_;
    QStringList calls_;
};

TEST_F(OrderSearchPanelTest, ArrowsCycleTheEditsAndTheDaysFieldReturns) {
    OrderSearchPanel3& p = *panel_;
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(calls_, QStringList({"buttons 0"}));
    EXPECT_EQ(Focused(), p.EditNomePedido3);
    // Down and Up wrap around the three search edits. Right from the code edit goes to the days
    // field.
    const std::pair<Qt::Key, QWidget*> moves[] = {
        {Qt::Key_Down, p.EditNomePaciente}, {Qt::Key_Down, p.EditCodPedido3},
        {Qt::Key_Up, p.EditNomePaciente},   {Qt::Key_Up, p.EditNomePedido3},
        {Qt::Key_Up, p.EditCodPedido3},     {Qt::Key_Right, p.Edit7},
    };
    for (const auto& [key, to] : moves) {
        QTest::keyClick(Focused(), key);
        EXPECT_EQ(Focused(), to) << key;
    }
    // The days field hands the focus back to the last search edit left.
    QTest::keyClick(p.Edit7, Qt::Key_Return);
    EXPECT_EQ(Focused(), p.EditCodPedido3);
    EXPECT_TRUE(p.GradePesqPedido3->isVisible());
    EXPECT_FALSE(p.GradePesqPaciente3->isVisible());
}

TEST_F(OrderSearchPanelTest, EnterSearchesAndAbandonRestoresTheScreen) {
    OrderSearchPanel3& p = *panel_;
    p.EditCodPedido3->setFocus();
    QTest::keyClicks(p.EditCodPedido3, "ab12");
    QTest::keyClick(p.EditCodPedido3, Qt::Key_Return);
    // The typed code is shown upper-cased once the search runs.
    EXPECT_EQ(p.EditCodPedido3->text(), "AB12");
    EXPECT_EQ(Focused(), p.GradePesqPedido3);
    EXPECT_EQ(p.GradePesqPedido3->model()->rowCount(), 1);
    EXPECT_FALSE(p.Painel_Aguarde->isVisible());

    p.EditNomePaciente->setFocus();
    // Moving to the patient edit closes the previous result and shows the patient grid.
    EXPECT_FALSE(dm_->PEDIDOS.Active());
    EXPECT_TRUE(p.GradePesqPaciente3->isVisible());

    p.BitBtn39->click();
    EXPECT_FALSE(p.isVisible());
    // Abandoning re-enables the order buttons, the only call after the opening one.
    EXPECT_EQ(calls_, QStringList({"buttons 0", "buttons 1"}));
}

}  // namespace
