/*
 * Checks that PumpEventsWhileReporting delivers queued non-input events but discards key and mouse
 * presses, and that input reaches widgets again once it returns.
 */
#include "app/report_wait_pump.h"

#include "tests/unit/app/test_application.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

namespace velkoran {
namespace {

// Records the type of every event it receives before handling it as usual.
class RecordingWidget : public QWidget {
  public:
    std::vector<QEvent::Type> received;

  protected:
    bool event(QEvent* event) override {
        received.push_back(event->type());
        return QWidget::event(event);
    }
};

TEST(ReportWaitPump, WindowsGoOnWhileClicksAndKeysAreDropped) {
    testApplication();
    RecordingWidget widget;
    // A newly registered event type, neither key nor mouse input, which the pump must still
    // deliver.
    const QEvent::Type paintLike = static_cast<QEvent::Type>(QEvent::registerEventType());
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(
        &widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&widget, new QEvent(paintLike));
    PumpEventsWhileReporting();
    // Reads received at call time, so after the clear below it sees only the new events.
    const auto has = [&widget](QEvent::Type type) {
        return std::find(widget.received.begin(), widget.received.end(), type) !=
               widget.received.end();
    };
    EXPECT_TRUE(has(paintLike));
    EXPECT_FALSE(has(QEvent::KeyPress));
    EXPECT_FALSE(has(QEvent::MouseButtonPress));

    widget.received.clear();
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    // An ordinary processEvents call, not the pump, delivers this key press.
    QCoreApplication::processEvents();
    EXPECT_TRUE(has(QEvent::KeyPress)) << "input reaches the windows again after the report";
}

}  // namespace
}  // namespace velkoran
