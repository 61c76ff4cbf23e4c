#pragma once

class QString;

namespace velkoran {

class TClientDataSet;

// The central product register (DM.COMPONEN) reopened on the product of that name.
void ReopenComponentNamed(const QString& name);

// The discount of the current item from its percentage, held to the item's maximum (the clerk
// is told when it is); the item stays in edit. Money is kept as computed, never rounded.
void CalcItemDiscount();

// The percentage the last item discount kept, once held to its limits; 0 before any.
double LastAcceptedItemDiscount();

// The totals of every item and of the current order, recomputed from the items.
void RecalcOrderTotals();
// A quantity posted without leaving its column (by a new item, a move to another row): the item
// being posted takes the amounts of its quantity, and once posted its order the sums of the
// items, all read where they stand: neither moves the items or the product register, which the
// road that posts may be using.
void TotalPostedQuantity(TClientDataSet& items);
void TotalOrderOfPostedItem(TClientDataSet& items, TClientDataSet& orders);
// The same after the amounts of every item, not only the current one, are computed again from
// its quantity.
void RecalcEveryItem();

}  // namespace velkoran
