#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;
class TDM2;

// The rules TDM2 runs on the events of the current order's items: the line number and the
// defaults of a new item, the batches of the item's product, and the stock reversal when an
// item of a closed order is deleted.
void BindWorkAreaItemRules(TDM2& dm2);

// Sends the pending changes of the items to the work area and reads them again. Items reach
// the work area only with or after the row of their order: a new order not yet saved is
// saved first, in the same transaction as its items, so that a program ended half-way never
// leaves an item without its order for the next order given that number. Items whose order is
// not in the work area are refused (EDatabaseError) and stay pending; a failed order or item
// raises as the apply does.
void ApplyItems(TDM2& dm2, TClientDataSet& items);

// The orders and the items read again as the work area stores them, what was posted but not
// stored dropped (a transaction whose commit failed); errors are passed over.
void ShowStoredOrder(TDM2& dm2);
// Reads the items of the current order again, in the given order.
void ReopenItems(TDM2& dm2, const QString& orderBy);

// Puts the quantity of the item with this key back into its batch: the cursor is placed on
// that very row (a product split over two batches has a row for each) and a reversing
// movement of the current balance is posted.
void EstornaItem(TDM2& dm2, const QString& station, int order, const QString& product,
                 const QString& batch);

}  // namespace velkoran
