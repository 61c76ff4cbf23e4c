/*
 * Runs one pass of pending events behind a temporary filter on the application object.
 * InputDropper lets painting and other events through, swallows mouse buttons and keys with a
 * beep, and swallows quit requests.
 */
#include "app/report_wait_pump.h"

#include <QApplication>
#include <QEvent>

namespace velkoran {

namespace {

// Installed only for the length of one pass; it holds no state.
class InputDropper : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                QApplication::beep();
                return true;
            // Dropped without a beep, so the event loop does not end while the report is up.
            case QEvent::Quit:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

void PumpEventsWhileReporting() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    InputDropper dropper;
    // The filter sits on the application object, so it sees events for every window before they
    // arrive.
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Removed before the stack object goes away at the end of the function.
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

}  // namespace velkoran
