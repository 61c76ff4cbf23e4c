#include "ui/form1/order_type_combo.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "ui/focus_handlers.h"
#include "ui/form1/tform1.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace velkoran {

void ConnectOrderTypeChange(TForm1& form) {
    QComboBox* combo = form.order.DBComboBox5;
    ConnectEnterExit(
        combo, [&form, combo] { form.typeChange.Enter(combo->currentText()); },
        [&form, combo] { form.typeChange.Exit(*DM2, combo->currentText()); });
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
