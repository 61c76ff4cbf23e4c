#pragma once

namespace velkoran {

class TForm1;

// The columns of the items grid, by their index in the grid.
enum ItemsGridColumn {
    kItemDescription = 0,  // DESCRICAO, "Medicamento"
    kItemQuantity = 1,     // QDE, "Quant."
    kItemUnit = 2,         // UNIDADE, "Unid"
    kItemBatch = 3,        // NUMLOTEMEDICAM, "Lote"
    kItemLocation = 4,     // LABORATORIO, "Local"
    kItemValidity = 5,     // DATAPROXPED, "Validade"
};

// The items grid over the work area's items of the current order. It steers the clerk from
// column to column: a column left is checked (its quantity, batch balance and totals), a
// column entered gets its item a valid batch, and the description column is never stayed in.
// Enter moves on by the column being left; "(" and "-" open the product entry. Entering the
// grid and clicking a cell are item edits of the order, refused on a locked closed order.
// "Sai&r", which checks the items' quantities and steers back into the grid, comes with it.
void ConnectItemsGrid(TForm1& form);

// The grid focused; the navigator when the grid cannot take the focus.
void FocusItemsGrid(TForm1& form);

// Selects a column of the grid on the current item, as a clerk moving there does: the column
// left is checked and the column entered is handled.
void SelectItemsColumn(TForm1& form, int column);

// The value the clerk is still typing into a cell of the grid goes to the item, as leaving the
// cell would give it; the item stays unposted.
void CommitTypedItemValue(TForm1& form);

// The column selected in the grid.
int SelectedItemsColumn(const TForm1& form);

}  // namespace velkoran
