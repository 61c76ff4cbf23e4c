#pragma once

#include <QString>

namespace velkoran {

class TDM2;

// The rules TDM2 runs on the events of the current order's items: the line number and the
// defaults of a new item, the batches of the item's product, and the stock reversal when an
// item of a closed order is deleted.
void BindWorkAreaItemRules(TDM2& dm2);

// Reads the items of the current order again, in the given order.
void ReopenItems(TDM2& dm2, const QString& orderBy);

// Puts the quantity of the item with this key back into its batch: the cursor is placed on
// that very row (a product split over two batches has a row for each) and a reversing
// movement of the current balance is posted.
void EstornaItem(TDM2& dm2, const QString& station, int order, const QString& product,
                 const QString& batch);

}  // namespace velkoran
