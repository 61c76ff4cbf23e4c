#pragma once

namespace velkoran {

class TDM;
class TDM2;

// The batch chosen in the stock panel's grid (DM.EstLote) goes into the current item of the
// work-area order: its supplier as the item's maker, its batch and its place. The item is left
// in edit state for the clerk to go on with.
void CopyBatchIntoItem(TDM& dm, TDM2& dm2);

}  // namespace velkoran
