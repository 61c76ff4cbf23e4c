#pragma once

#include "ui/print/print_file.h"
#include "ui/print/print_inputs.h"
#include "ui/print/print_line_table.h"
#include "ui/print/print_order.h"

namespace velkoran {

// The narrow receipt of an order for a roll printer (model "Bobina"): header, client and
// order data, two lines per item, totals, notes and footer. Fills the table and gives the
// form of its print file; in the two-copy form the table's lines are already made the width
// of one copy, so the preview shows what each copy prints. The width, margin and final-feed
// settings must be integers (EConvertError otherwise); the copies gap counts as 0 when not.
PrintFileForm BuildReceiptLines(const PrintInputs& inputs, const PrintOrder& order,
                                PrintLineTable& table);

}  // namespace velkoran
