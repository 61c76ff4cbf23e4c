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
// being posted takes the amounts of its quantity.
void TotalPostedQuantity(TClientDataSet& items);
// The order's totals from its items' amounts, read where they stand: neither the items nor the
// product register move, which the road that changed the items may be using.
void TotalOrderWhereItemsStand(TClientDataSet& items, TClientDataSet& orders);
// The same after the amounts of every item, not only the current one, are computed again from
// its quantity.
void RecalcEveryItem();

}  // namespace velkoran
