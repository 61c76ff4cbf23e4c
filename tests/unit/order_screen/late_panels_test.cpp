#include "ui/late_panels.h"
#include "tests/support/widget_application.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <memory>

namespace velkoran::testing {
namespace {

template <class Control>
void Add(QWidget* panel, const QString& name) {
    (new Control(panel))->setObjectName(panel->objectName() + name);
}

QFrame* Panel(QWidget* client, const char* name) {
    auto* panel = new QFrame(client);
    panel->setObjectName(QString::fromLatin1(name));
    Add<QLabel>(panel, QStringLiteral("Label"));
    Add<QLineEdit>(panel, QStringLiteral("Edit"));
    // A spin box hands its focus to its own line edit: Qt moves the two together.
    Add<QSpinBox>(panel, QStringLiteral("Spin"));
    Add<QPushButton>(panel, QStringLiteral("Button"));
    panel->hide();
    return panel;
}

// The names of the controls Tab reaches, from the window round to it, and the client area's
// panels from the bottom of the stack up.
struct Order {
    QStringList tab;
    QStringList stack;
};

Order OrderOf(QWidget& window, QWidget& client) {
    Order order;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            order.tab << widget->objectName();
    }
    for (QObject* child : client.children())
        order.stack << child->objectName();
    return order;
}

// Panels built late lie, in the stacking and the Tab order, where they would have lain had the
// window built them with the rest, whichever of them is built first.
TEST(LatePanels, LieWhereTheyWouldHaveBeenBuilt) {
    WidgetApplication();
    const auto build = [](bool late, QWidget*& client) {
        auto window = std::make_unique<QWidget>();
        client = new QWidget(window.get());
        client->setObjectName(QStringLiteral("client"));
        Panel(client, "first");
        if (!late) {
            Panel(client, "lateA");
            Panel(client, "lateB");
        }
        QFrame* next = Panel(client, "next");
        Panel(client, "last");
        window->show();
        if (late) {
            QFrame* a = Panel(client, "lateA");
            QFrame* b = Panel(client, "lateB");
            PlaceAsBuiltBefore(next, {a, b});
        }
        return window;
    };
    QWidget* eagerClient = nullptr;
    QWidget* lateClient = nullptr;
    const auto eager = build(false, eagerClient);
    const auto late = build(true, lateClient);
    const Order expected = OrderOf(*eager, *eagerClient);
    const Order actual = OrderOf(*late, *lateClient);
    EXPECT_EQ(actual.tab, expected.tab);
    EXPECT_EQ(actual.stack, expected.stack);
    EXPECT_TRUE(expected.tab.contains(QStringLiteral("lateBSpin")));
}

}  // namespace
}  // namespace velkoran::testing
