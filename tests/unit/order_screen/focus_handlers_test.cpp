#include "ui/focus_handlers.h"
#include "tests/support/widget_application.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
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

// The control the focus was on its way to, when an exit handler showed a message and took the
// focus elsewhere, was never entered and is not left. An entered control is left once, also
// after a message box came and went over it.
TEST(EnterExitHandlers, OnlyAnEnteredControlIsLeft) {
    WidgetApplication();
    QLineEdit edit;
    QStringList calls;
    ConnectEnterExit(
        &edit, [&calls] { calls << QStringLiteral("enter"); },
        [&calls] { calls << QStringLiteral("exit"); });
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QFocusEvent reactivated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    for (QFocusEvent* event : {&deactivated, &reactivated, &out})
        QApplication::sendEvent(&edit, event);
    EXPECT_TRUE(calls.isEmpty());

    for (QFocusEvent* event : {&in, &deactivated, &reactivated, &out, &out})
        QApplication::sendEvent(&edit, event);
    EXPECT_EQ(calls, QStringList({"enter", "exit"}));
}

// Clicking into another control of a window that lost its activation: the window comes back
// with the focus there, which leaves the control that was active and enters the new one.
TEST(EnterExitHandlers, AWindowComingBackOnAnotherControlMovesBetweenThem) {
    WidgetApplication();
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QStringList calls;
    for (QLineEdit* edit : {first, second}) {
        const QString name = edit == first ? QStringLiteral("first") : QStringLiteral("second");
        ConnectEnterExit(
            edit, [&calls, name] { calls << "enter " + name; },
            [&calls, name] { calls << "exit " + name; });
    }
    QWidget other;
    window.show();
    other.show();
    const auto activate = [](QWidget& shown) {
        shown.activateWindow();
        const QDeadlineTimer deadline(5000);
        while (!shown.isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(shown.isActiveWindow());
        QCoreApplication::processEvents();
    };
    activate(window);
    first->setFocus(Qt::TabFocusReason);
    activate(other);
    second->setFocus(Qt::MouseFocusReason);
    activate(window);
    EXPECT_EQ(calls, QStringList({"enter first", "exit first", "enter second"}));
    activate(other);
    activate(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 3);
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
