#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;
class TDM2;

// "station.number" of the current order, or empty while it has no number.
QString OrderNumberText(const TClientDataSet& orders);

// After the warning on leaving an unprinted order the cursor goes back to that order (true);
// otherwise the warning may show again on the next attempt (false).
bool ReturnToUnprintedOrder(TDM2& dm2);

// An imported order is read only.
bool OrderEditable(const TClientDataSet& orders);

}  // namespace velkoran
