#include "ui/form1/order_type_combo.h"

#include "data/modules/tdm2.h"
#include "ui/data_source_watch.h"
#include "ui/focus_handlers.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace velkoran {

namespace {

QString StoredType() {
    const TClientDataSet& orders = DM2->PEDIDOS;
    if (!orders.Active() || orders.IsEmpty())
        return {};
    return orders.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString();
}

}  // namespace

void ShowOrderType(QComboBox& combo) {
    const QString type = StoredType();
    const QSignalBlocker blocker(&combo);
    // A type the choices left by another order do not hold: the choices of an open order,
    // so that the combo never shows another type than the order's own.
    if (!type.isEmpty() && combo.findText(type) < 0) {
        combo.clear();
        combo.addItems({QStringLiteral("Pedido"), QStringLiteral("Orçam"), QStringLiteral("Cancel"),
                        QStringLiteral("Repos"), QStringLiteral("Remanej")});
        if (combo.findText(type) < 0)
            combo.addItem(type);
    }
    combo.setCurrentIndex(combo.findText(type));
}

void ConnectOrderTypeChange(TForm1& form) {
    QComboBox* combo = form.order.DBComboBox5;
    if (DM2 != nullptr)
        new DataSourceWatch(combo, DM2->DS_PEDIDOS, [combo] { ShowOrderType(*combo); });
    ConnectEnterExit(
        combo,
        [&form, combo] {
            ColourEntered(combo, true);
            form.typeChange.Enter(combo->currentText());
        },
        [&form, combo] {
            ColourEntered(combo, false);
            form.typeChange.Exit(*DM2, combo->currentText());
        });
    // activated, not currentIndexChanged: only the clerk's choice is a change of the order.
    QObject::connect(combo, &QComboBox::activated, &form, [&form, combo] {
        // Choosing the type the order already holds changes nothing.
        if (combo->currentText() == StoredType())
            return;
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        const OrderTypeChangeResult change =
            form.typeChange.Change(*DM2, {items, combo->currentText()});
        // The focus leaves before the combo shows the outcome: the combo's exit compares the
        // type chosen with the one it started from.
        if (change.Made)
            GuardedFocus(form.buttons.BitBtn7);
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(change.Combo.Items);
        ShowOrderType(*combo);
    });
}

}  // namespace velkoran
