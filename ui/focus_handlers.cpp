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
        const std::function<void()>& handler = type == QEvent::FocusIn ? onEnter_ : onExit_;
        if (handler)
            handler();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onEnter_;
    std::function<void()> onExit_;
};

}  // namespace

void ConnectEnterExit(QWidget* control, std::function<void()> onEnter,
                      std::function<void()> onExit) {
    control->installEventFilter(
        new EnterExitFilter(control, std::move(onEnter), std::move(onExit)));
}

}  // namespace velkoran
