#pragma once

namespace velkoran {

class TForm1;

// "&Fechar Pedido": the close of the current order, with the main window as what it shows.
void ConnectOrderClose(TForm1& form);

}  // namespace velkoran
