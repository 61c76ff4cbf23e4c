#pragma once

#include <QString>

namespace velkoran {

class TDM;
class TDM2;

// The batch the last split used up (50 characters): the batch lists leave it out until the
// next assignment that does not split. Emptied at every activation of the main window.
extern QString ExcludedBatch;
// True only while the remainder row of a split is appended: that insert opens no product entry.
extern bool SplittingItem;

// The batch check of the current item of the work area's ITENS, in its current order.
// True when the item needs no batch (a closed order or restocking, an item without
// description), when the batch it names is valid (validity after today, not marked
// "Vencido") and holds its quantity, or when it has now been given the valid batch of the
// earliest validity at its stock location. An item naming a batch that falls short takes
// what that batch has left and a remainder row is appended for the rest, which gets its own
// batch on the next check. False when no valid batch with a balance is left. Expired batches
// met on the way are marked "Vencido".
//
// What other rows of the same order already take from a batch is not there for this item: a
// remainder never takes again what the order holds.
bool Lote_Valido(TDM& dm, TDM2& dm2);

// The batch chosen in the stock panel's grid (DM.EstLote) goes into the current item of the
// work-area order: its supplier as the item's maker, its batch and its place. The item is left
// in edit state for the clerk to go on with. An item of a closed order whose stock was already
// moved keeps its batch: the clerk is told, and the answer is false.
bool CopyBatchIntoItem(TDM& dm, TDM2& dm2);

}  // namespace velkoran
