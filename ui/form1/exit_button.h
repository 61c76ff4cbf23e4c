#pragma once

namespace velkoran {

class TForm1;

// "Sai&r": the program ends, unless an item of the current order has a quantity below the
// smallest allowed; the blank rows at the head of the order's items go first.
void CheckItemQuantities(TForm1& form);

void ConnectExitButton(TForm1& form);

}  // namespace velkoran
