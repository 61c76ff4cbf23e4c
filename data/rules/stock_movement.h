#pragma once

#include <QString>

namespace velkoran {

class TDM;
class TDM2;

// The one writer of stock movements: records a movement row in MOVEST for the current item of
// the work area's ITENS (of the current order of its PEDIDOS) and takes its quantity out of the
// item's batch in ESTLOTE, both in the central database and in one transaction.
//
// kind "Previsto" moves the forecast balance, "Corrente" the current one (a "DAV/ECF ATIVO"
// setting starting with "N" makes every movement move the current balance as well). reversal
// "Sim" writes the quantity negated, which puts it back; any other text writes a normal
// movement, which only orders and restockings get, and at most once per item.
void PostStockMovement(TDM& dm, TDM2& dm2, const QString& kind, const QString& reversal);

}  // namespace velkoran
