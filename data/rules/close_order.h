#pragma once

#include <QString>
#include <functional>

namespace velkoran {

class TDM;
class TDM2;

// Shows a step of the close ("Atualizando a tabela ITENS.", ...) while it runs.
using CloseProgress = std::function<void(const QString&)>;

// Deletes the order's delivery, items and order rows from the central database. Inside a
// transaction the caller started on DM's central connection the deletes join it.
void DeleteServerOrderRows(TDM& dm, const QString& station, const QString& number);

// Copies the current order of the work area (DM2.PEDIDOS) and its open items (DM2.ITENS) into
// the central database, field by field in the order of the work area's fields, replacing any
// earlier copy. The central copy counts the closes in ENTREGUEPOR (the work area's integer
// value plus one, 1 when it holds none), carries the closed flag (character 2 of VETF) and
// has no seller. The work-area delivery row is not copied; the central one is deleted.
//
// Each value is converted to the column of its name that the central table has: a value the
// column cannot take ("Erro tentando tranferir o campo ..." for the order, "ERRO NA ATUALIZAÇÃO
// DO ITENS" with "NOME DO CAMPO:" for an item) is named and left out, and the copy goes on.
//
// Runs inside the caller's transaction on DM's central connection. A failure is shown with
// its message and raised (EDatabaseError), for the caller to roll everything back; the work
// area is never changed here.
void SaveOrderToServer(TDM& dm, TDM2& dm2, const CloseProgress& progress = {});

// The close of the current work-area order: the earlier central copy deleted, the order and
// items copied and one forecast movement posted per item, all in one transaction of the
// central database; only once that transaction is committed is the order deleted from the
// work area. Gives false, with the failure shown and the central database and the work area
// as they were, when the central part fails.
//
// A program killed between the central commit and the work area's delete leaves the order in
// both databases; FinishInterruptedCloses recognises it and completes the close.
bool CloseOrderIntoCentral(TDM& dm, TDM2& dm2, const CloseProgress& progress = {});

// Deletes from the station's work area every order whose central copy is exactly what closing
// it would have written (the same columns, but for the close's count, closed flag and seller,
// and the same number of items): a close that was committed centrally but whose work-area
// delete never ran. Gives the number of orders so completed. An order restored from the
// central database, or changed since, never matches.
int FinishInterruptedCloses(TDM& dm, TDM2& dm2, const QString& station);

// ENTREGUEPOR after one more close: "" -> "1", "3" -> "4".
QString NextCloseCount(const QString& entreguePor);
// VETF with the closed flag: "000" -> "010", "" -> " 1".
QString WithClosedFlag(const QString& vetF);

}  // namespace velkoran
