#include "ui/focus_handlers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace velkoran {

namespace {

class EnterExitFilter : public QObject {
  public:
    EnterExitFilter(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit)
        : QObject(control), onEnter_(std::move(onEnter)), onExit_(std::move(onExit)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return QObject::eventFilter(watched, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return QObject::eventFilter(watched, event);
        const bool entering = type == QEvent::FocusIn;
        // A handler that moves the focus while another move is under way takes the focus
        // from a control that was never entered (a message box may have come and gone over
        // it meanwhile); that control is not left.
        if (!entering && !inside_)
            return QObject::eventFilter(watched, event);
        inside_ = entering;
        const std::function<void()>& handler = entering ? onEnter_ : onExit_;
        if (handler)
            handler();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onEnter_;
    std::function<void()> onExit_;
    bool inside_ = false;  // entered and not yet left
};

}  // namespace

void ConnectEnterExit(QWidget* control, std::function<void()> onEnter,
                      std::function<void()> onExit) {
    control->installEventFilter(
        new EnterExitFilter(control, std::move(onEnter), std::move(onExit)));
}

}  // namespace velkoran
