#pragma once

namespace velkoran {

class TForm1;

// The order-type combo goes through the window's OrderTypeChange: entering it notes the type the
// change starts from, a type the clerk chooses goes to the order and the combo shows what the
// change gives back, and leaving it posts the item.
void ConnectOrderTypeChange(TForm1& form);

}  // namespace velkoran
