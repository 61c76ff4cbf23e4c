#include "ui/focus_handlers.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velkoran {

namespace {

class EnterExitFilter;

// Per window, the control that was entered last and not yet left: the window's active
// control. It stays so while the window is inactive.
QHash<const QWidget*, QPointer<EnterExitFilter>>& ActiveControls() {
    static QHash<const QWidget*, QPointer<EnterExitFilter>> controls;
    return controls;
}

class EnterExitFilter : public QObject {
  public:
    EnterExitFilter(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit)
        : QObject(control),
          control_(control),
          onEnter_(std::move(onEnter)),
          onExit_(std::move(onExit)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return QObject::eventFilter(watched, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return QObject::eventFilter(watched, event);
        if (type == QEvent::FocusOut) {
            if (reason != Qt::ActiveWindowFocusReason && IsActiveControl())
                Leave();
        } else if (IsActiveControl()) {
            // Back after a message box or another window: no move between controls.
        } else if (reason == Qt::ActiveWindowFocusReason) {
            // The window came back with the focus on this control: the clerk clicked into
            // it, or a move under way when the window lost the activation ended here. A
            // handler may still take the focus elsewhere at once; only a control that keeps
            // it is entered.
            QTimer::singleShot(0, this, [this] {
                if (control_->hasFocus() && !IsActiveControl())
                    Enter();
            });
        } else {
            Enter();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool IsActiveControl() const { return ActiveControls().value(control_->window()) == this; }

    // The control the window left active before is left first.
    void Enter() {
        const QPointer<EnterExitFilter> before = ActiveControls().value(control_->window());
        if (before != nullptr)
            before->Leave();
        ActiveControls().insert(control_->window(), this);
        if (onEnter_)
            onEnter_();
    }

    void Leave() {
        ActiveControls().remove(control_->window());
        if (onExit_)
            onExit_();
    }

    QWidget* control_;
    std::function<void()> onEnter_;
    std::function<void()> onExit_;
};

// Qt sends the hide event before it moves the focus on, so the window can take it first.
class PanelHideFilter : public QObject {
  public:
    PanelHideFilter(QWidget* window, QWidget* panelsParent)
        : QObject(window), window_(window), panelsParent_(panelsParent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panelsParent_) {
            // A panel built when it is first needed is covered as those built with the window.
            if (event->type() == QEvent::ChildAdded) {
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType())
                    child->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Hide) {
            auto* panel = static_cast<QWidget*>(watched);
            QWidget* focus = QApplication::focusWidget();
            if (!panel->isWindow() && focus != nullptr && panel->isAncestorOf(focus))
                window_->setFocus(Qt::OtherFocusReason);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* window_;
    QWidget* panelsParent_;
};

}  // namespace

void FocusWindowWhenPanelsHide(QWidget* window, QWidget* panelsParent) {
    auto* filter = new PanelHideFilter(window, panelsParent);
    for (QWidget* panel : panelsParent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        panel->installEventFilter(filter);
    panelsParent->installEventFilter(filter);
}

void ConnectEnterExit(QWidget* control, std::function<void()> onEnter,
                      std::function<void()> onExit) {
    control->installEventFilter(
        new EnterExitFilter(control, std::move(onEnter), std::move(onExit)));
}

void ColourEntered(QWidget* control, bool entered) {
    static const QColor kInfoBackground(0xFF, 0xFF, 0xE1);
    const QPalette standard;
    QPalette colours = control->palette();
    colours.setColor(QPalette::Base, entered ? kInfoBackground : standard.color(QPalette::Base));
    colours.setColor(QPalette::Button,
                     entered ? kInfoBackground : standard.color(QPalette::Button));
    control->setPalette(colours);
}

}  // namespace velkoran
