#pragma once

namespace velkoran {

class TDM2;

// The rules TDM2 runs on the events of the work area's orders: the guards and defaults of a
// new order, what a posted order leaves for the next, the warning on leaving an unprinted
// order, the screen's view of the current order and the deletion of an order with its items
// and delivery.
void BindWorkAreaOrderRules(TDM2& dm2);

// The order screen's state display asks this first: after the warning on leaving an unprinted
// order the cursor goes back to that order (true); otherwise the warning may show again on the
// next attempt (false).
bool ReturnToUnprintedOrder(TDM2& dm2);

}  // namespace velkoran
