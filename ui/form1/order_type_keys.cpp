/*
 * Every key press on the type combo is swallowed, so the keyboard cannot change the order type. A
 * key that IsEnterKey accepts also moves the focus on through the tab order. Events other than key
 * presses pass on untouched.
 */
#include "ui/form1/order_type_keys.h"

#include "ui/clerk_input.h"
#include "ui/form1/tform1.h"

#include <QComboBox>
#include <QKeyEvent>

namespace velkoran {

namespace {

class OrderTypeKeys : public QObject {
  public:
    explicit OrderTypeKeys(TForm1& form) : QObject(&form) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (IsEnterKey(key))
            FocusNext(static_cast<QWidget*>(watched));
        // True for every key press, Enter included, so the combo never sees one.
        return true;
    }

  private:
    // The next control of the tab order that can take the focus.
    static void FocusNext(QWidget* from) {
        // The walk stops when it comes back round to the combo, so a chain where no other control
        // takes the focus leaves it where it is.
        for (QWidget* next = from->nextInFocusChain(); next != from;
             next = next->nextInFocusChain()) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
};

}  // namespace

void ConnectOrderTypeKeys(TForm1& form) {
    form.order.DBComboBox5->installEventFilter(new OrderTypeKeys(form));
}

}  // namespace velkoran
