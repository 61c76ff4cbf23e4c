#pragma once

namespace velkoran {

class TForm1;

// "Sai&r": the program ends, unless an item of the current order has a quantity below the
// smallest allowed; the blank rows at the head of the order's items go first.
void CheckItemQuantities(TForm1& form);

// The quantities the clerk typed, the one still in the cell editor included, go to the work
// area; the first item of the current order below the smallest quantity is then shown with its
// message, the grid focused on it. True when there is one.
bool ShowItemBelowMinimum(TForm1& form);

void ConnectExitButton(TForm1& form);

}  // namespace velkoran
