#include "ui/form1/order_type_combo.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "ui/form1/tform1.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QSignalBlocker>

namespace velkoran {

namespace {

class OrderTypeFocus : public QObject {
  public:
    explicit OrderTypeFocus(TForm1& form) : QObject(&form), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
        // The combo's own list taking the focus and giving it back is not leaving the combo.
        if (!focus || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return QObject::eventFilter(watched, event);
        const QString text = form_.order.DBComboBox5->currentText();
        if (event->type() == QEvent::FocusIn)
            form_.typeChange.Enter(text);
        else
            form_.typeChange.Exit(*DM2, text);
        return QObject::eventFilter(watched, event);
    }

  private:
    TForm1& form_;
};

}  // namespace

void ConnectOrderTypeChange(TForm1& form) {
    QComboBox* combo = form.order.DBComboBox5;
    combo->installEventFilter(new OrderTypeFocus(form));
    // activated, not currentIndexChanged: only the clerk's choice is a change of the order.
    QObject::connect(combo, &QComboBox::activated, &form, [&form, combo] {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        const OrderTypeCombo shown =
            form.typeChange.Change(*DM, *DM2, {items, combo->currentText()});
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(shown.Items);
        combo->setCurrentText(shown.Text);
    });
}

}  // namespace velkoran
