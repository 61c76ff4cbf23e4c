#pragma once

namespace velkoran {

class TForm1;

// The batches of the current item's product that are not expired, soonest first, in the stock
// panel; the clerk is told when there are none.
void ShowProductBatches(TForm1& form);

// "Consultar &Estoque": the batches of the current item, once the order has one.
void ConsultStock(TForm1& form);

}  // namespace velkoran
