#pragma once

class QComboBox;

namespace velkoran {

class TForm1;

// The order-type combo shows the type stored in the current order, whatever the clerk did
// before, and goes through the window's OrderTypeChange: a type the clerk chooses goes to the
// order only through the change's rules, which start from the stored type, and the combo shows
// the choices the change gives back; leaving it posts the item.
void ConnectOrderTypeChange(TForm1& form);

// The combo showing the current order's stored type (none without an order).
void ShowOrderType(QComboBox& combo);

}  // namespace velkoran
