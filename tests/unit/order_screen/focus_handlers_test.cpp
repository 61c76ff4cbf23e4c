#include "tests/support/widget_application.h"
#include "ui/focus_handlers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace velkoran::testing {
namespace {

struct FocusCase {
    Qt::FocusReason reason;
    bool handled;
};

// Only a focus move between controls of the window is an entry or an exit.
TEST(EnterExitHandlers, RunOnlyForMovesBetweenControls) {
    WidgetApplication();
    QLineEdit edit;
    QStringList calls;
    ConnectEnterExit(
        &edit, [&calls] { calls << QStringLiteral("enter"); },
        [&calls] { calls << QStringLiteral("exit"); });
    for (const FocusCase c :
         {FocusCase{Qt::TabFocusReason, true}, FocusCase{Qt::MouseFocusReason, true},
          FocusCase{Qt::OtherFocusReason, true}, FocusCase{Qt::PopupFocusReason, false},
          FocusCase{Qt::ActiveWindowFocusReason, false}}) {
        calls.clear();
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(&edit, &in);
        QApplication::sendEvent(&edit, &out);
        EXPECT_EQ(calls, c.handled ? QStringList({"enter", "exit"}) : QStringList())
            << "focus reason " << c.reason;
    }
}

// A handler that moves the focus while a control is taking it sends that control a focus-out
// before any focus-in: it never was entered, so it is not left. A control that took the focus
// while its window was inactive was entered, and is left.
TEST(EnterExitHandlers, OnlyAControlThatHadTheFocusIsLeft) {
    WidgetApplication();
    QLineEdit edit;
    QStringList calls;
    ConnectEnterExit(
        &edit, [&calls] { calls << QStringLiteral("enter"); },
        [&calls] { calls << QStringLiteral("exit"); });
    QFocusEvent tabOut(QEvent::FocusOut, Qt::TabFocusReason);
    QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);

    QApplication::sendEvent(&edit, &tabOut);
    EXPECT_TRUE(calls.isEmpty());

    QApplication::sendEvent(&edit, &activated);
    QApplication::sendEvent(&edit, &tabOut);
    QApplication::sendEvent(&edit, &tabOut);
    EXPECT_EQ(calls, QStringList({"exit"}));
}

TEST(EnterExitHandlers, AnEmptyHandlerIsSkipped) {
    WidgetApplication();
    QLineEdit edit;
    int exits = 0;
    ConnectEnterExit(&edit, nullptr, [&exits] { ++exits; });
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace velkoran::testing
