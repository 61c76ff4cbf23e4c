#pragma once

namespace velkoran {

// The discount of the current item from its percentage, held to the item's maximum (the clerk
// is told when it is); the item stays in edit. Money is kept as computed, never rounded.
void CalcItemDiscount();

// The totals of every item and of the current order, recomputed from the items.
void RecalcOrderTotals();

}  // namespace velkoran
