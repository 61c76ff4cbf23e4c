#pragma once

#include <QString>

namespace velkoran {

class TDM;
class TDM2;

// The number of the station's next order, taken for good: one above every number of the
// station that any table of the work area or of the central database holds (orders, items,
// deliveries, formulas, stock movements, and the numbers taken before), and recorded as taken
// in the work area's NUMPEDIDOS at once, in a transaction of its own. The record's key makes
// the taking exclusive: two programs that reach for one number at the same moment get two,
// and a number handed out once never comes back, not even when its order is never saved.
//
// A work area created before NUMPEDIDOS existed gets the table here. A number that cannot be
// read or recorded raises EDatabaseError.
int TakeOrderNumber(TDM& dm, TDM2& dm2, const QString& station);

}  // namespace velkoran
