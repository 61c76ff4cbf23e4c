#pragma once

namespace velkoran {

class TForm1;

// The order type changes with the mouse only: the type combo discards every key but Enter,
// which moves to the next control as in the other edit fields.
void ConnectOrderTypeKeys(TForm1& form);

}  // namespace velkoran
