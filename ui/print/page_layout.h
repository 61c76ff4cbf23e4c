#pragma once

#include "ui/print/print_file.h"
#include "ui/print/print_inputs.h"
#include "ui/print/print_line_table.h"
#include "ui/print/print_order.h"

#include <QStringList>
#include <optional>

namespace velkoran {

// The compounding order ("ORDEM DE MANIPULAÇÃO HOMEOPATIA"), a page 77 columns wide: head,
// patient, unit and prescriber, the FAO product with its validity, the items in two sequences
// (items 1 to 7, then 8 onward), then the lines of "TxContr16.txt" when there are any. Fills
// the table and gives the form of its print file. The margin and final-feed settings must be
// integers (EConvertError otherwise).
PrintFileForm BuildCompoundingOrderLines(const PrintInputs& inputs, const PrintOrder& order,
                                         const std::optional<QStringList>& controlTextLines,
                                         PrintLineTable& table);

// The formula's validity: the earliest validity of the items, at most a year (365 days) after
// the order date; null when no item has one.
QDate FormulaValidity(const PrintOrder& order);

// The quantity column of an item: "  5 globulos", "2x5 globulos", "3x5 globulos" for 5, 10
// and 15, otherwise the quantity and " globulos"; 12 characters, right-aligned.
QString GlobuleQuantity(double quantity);

}  // namespace velkoran
