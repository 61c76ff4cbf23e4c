#pragma once

namespace velkoran {

class TDM2;

// The rules TDM2 runs on the events of the work area's orders: the guards and defaults of a
// new order, what a posted order leaves for the next, the warning on leaving an unprinted
// order, what the current order shows and the deletion of an order with its items
// and delivery.
void BindWorkAreaOrderRules(TDM2& dm2);

}  // namespace velkoran
