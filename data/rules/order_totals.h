#pragma once

class QString;

namespace velkoran {

// The central product register (DM.COMPONEN) reopened on the product of that name.
void ReopenComponentNamed(const QString& name);

// The discount of the current item from its percentage, held to the item's maximum (the clerk
// is told when it is); the item stays in edit. Money is kept as computed, never rounded.
void CalcItemDiscount();

// The percentage the last item discount kept, once held to its limits; 0 before any.
double LastAcceptedItemDiscount();

// The totals of every item and of the current order, recomputed from the items.
void RecalcOrderTotals();
// The same after the amounts of every item, not only the current one, are computed again from
// its quantity.
void RecalcEveryItem();

}  // namespace velkoran
