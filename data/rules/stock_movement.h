#pragma once

#include <QString>

namespace velkoran {

class TDM;
class TDM2;

// The one writer of stock movements: records a movement row in MOVEST for the current item of
// the work area's ITENS (of the current order of its PEDIDOS) and takes its quantity out of the
// item's batch in ESTLOTE, both in the central database.
//
// kind "Previsto" moves the forecast balance, "Corrente" the current one (a "DAV/ECF ATIVO"
// setting starting with "N" makes every movement move the current balance as well). reversal
// "Sim" writes a reversal, which puts back what the item's movements took out and have not put
// back yet, into exactly the balances its normal movement moved (kind and the setting are then
// not read); with nothing outstanding it writes nothing. Any other text writes a normal
// movement, which only orders and restockings get: once per item, and again for an item closed
// before only by what its quantity differs from what its movements have taken out.
//
// Contract for callers:
// - One movement succeeds whole or changes nothing. A failure shows "Post erro: " with the
//   engine's text and is raised (EDatabaseError); the movement row and the balance are then
//   both as they were.
// - Outside a transaction the movement has its own, committed when it returns.
// - Inside a transaction the caller started on DM's central connection (StartTransaction),
//   the movement joins it under a savepoint: a failed movement is undone to that savepoint,
//   and nothing is committed here. A caller moving several items runs them in its own
//   transaction and commits once, or rolls back on the first error, so that they are all
//   written or none is; the movements read the codes and rows written before them in it.
// - Afterwards the batch list (DM.EstLote) and DM.Movest are closed: their rows are stale.
void PostStockMovement(TDM& dm, TDM2& dm2, const QString& kind, const QString& reversal);

// The current item of the work area's ITENS already has a movement row in MOVEST, under the
// key its movements are written with.
bool FindItemStockMovement(TDM& dm, TDM2& dm2);

// PostStockMovement for every item of the current order, from the first, in one transaction
// of the central database (the caller's when it has started one): "Corrente" and "Sim", which
// puts every item back into the current balance ...
void ReverseCurrentStock(TDM& dm, TDM2& dm2);
// ... and "Previsto" and "Não", the forecast movements of an order being closed.
void PostForecastStock(TDM& dm, TDM2& dm2);

}  // namespace velkoran
