#include "ui/focus_handlers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace velkoran {

namespace {

class EnterExitFilter : public QObject {
  public:
    EnterExitFilter(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit)
        : QObject(control),
          onEnter_(std::move(onEnter)),
          onExit_(std::move(onExit)),
          holding_(control->hasFocus()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return QObject::eventFilter(watched, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool betweenControls =
            reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (type == QEvent::FocusIn) {
            holding_ = true;
            if (betweenControls && onEnter_)
                onEnter_();
        } else if (betweenControls && holding_) {
            // A handler that moves the focus while another control is taking it leaves that
            // control a focus-out it never had the focus for: that is no exit.
            holding_ = false;
            if (onExit_)
                onExit_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onEnter_;
    std::function<void()> onExit_;
    bool holding_;  // the control has had the focus since it last lost it to another control
};

}  // namespace

void ConnectEnterExit(QWidget* control, std::function<void()> onEnter,
                      std::function<void()> onExit) {
    control->installEventFilter(
        new EnterExitFilter(control, std::move(onEnter), std::move(onExit)));
}

}  // namespace velkoran
