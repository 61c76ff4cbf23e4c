#pragma once

namespace velkoran {

// The main window's close handler. It first saves the order being taken, with the item being
// typed, in the work area. It puts the number separators back as they were before the
// activation switched them. With mandatory printing, an unprinted "Pedido" or "Repos" as the
// current order is warned about and the station stays marked in use; otherwise the user's work
// area is released: "Em_Uso.txt" of the work folder is deleted, "Saida.txt" is written with
// "Fim" and the station's in-use mark is cleared. The window closes in every case.
void FormClose();

}  // namespace velkoran
