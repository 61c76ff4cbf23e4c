#pragma once

class QString;

namespace velkoran {

class TForm1;

// The open orders "&Abrir Pedido" allows: the first line of "QdeMaxPed.txt" in the program
// folder, or 5 without a readable number there. The button never creates the file.
int OpenOrderLimit(const QString& programFolder);

// "&Abrir Pedido": a new order of the work area, with the first form of payment, and the
// product entry when it has no items yet.
void OpenNewOrder(TForm1& form);

// The product entry for a new item, refused for orders of compounded formulas.
void OpenProductEntry(TForm1& form);

}  // namespace velkoran
