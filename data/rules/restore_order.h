#pragma once

namespace velkoran {

class TDM;
class TDM2;

// Brings the current order of the central DM.PEDIDOS, with the open rows of DM.ITENS and
// DM.ENTREGAR, back into the work area for the current user, who becomes its seller. An order
// already in the work area is refused with a message naming whose work area holds it, and
// nothing is copied. The order and its items are written together or not at all; a delivery
// row that cannot be written is reported and the order stays restored without it.
//
// Afterwards DM.PEDIDOS is closed and the work area's orders (when open) show the order; the
// order screen then gives its controls back, shows the order's state and hides its search
// panel.
void RestoreOrder(TDM& dm, TDM2& dm2);

}  // namespace velkoran
