#pragma once

class QWidget;

namespace velkoran {

class TForm1;

// The state of the current order of the work area on the order screen: its number, the count
// of open orders, the type combo, and the focus left on "Sai&r". A clerk who has just been
// warned that the order he left is unprinted is put back on it.
void ShowOrderState(TForm1& form);

// "Qde Pedidos abertos: " and the orders of the work area, the one being entered included; it
// follows every change of the work area's orders.
void ShowOpenOrderCount(TForm1& form);

// Moves the focus when the control can take it; a hidden or disabled control leaves the focus
// where it is.
void GuardedFocus(QWidget* target);

}  // namespace velkoran
