#pragma once

#include "ui/print/print_order.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velkoran {

// Reads what a printout needs from the data modules: the current work-area order of
// DM2.PEDIDOS with its items (DM2.ITENS read again in ORDEM order), and for the receipt the
// health unit's registration number (DM.CLIENTES) and the header and footer texts
// (DM5.Identif). Database errors pass to the caller.
enum class PrintOrderParts { OrderAndItems, WithReceiptTexts };
PrintOrder ReadCurrentPrintOrder(PrintOrderParts parts);

// The CPF of the health unit (CLIENTES of type 5) with this name and telephone; nothing when
// there is none. The name is bound, never written into the statement.
std::optional<QString> HealthUnitCpf(const QVariant& name, const QVariant& phone);

// The lines of "TxContr16.txt" in the program folder. A missing file is reported and gives
// nothing; a file that exists but cannot be read raises EInOutError.
std::optional<QStringList> ReadControlTextLines();

// The layout the print-model setting chooses ("Bobina", exactly, is the roll receipt; any
// other value the compounding order), built into PrintLines() from the current order and
// written to the station's print file.
void BuildReceiptText();
void BuildCompoundingOrderText();
void BuildOrderPrintout();

}  // namespace velkoran
