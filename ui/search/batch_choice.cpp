/*
 * Fills the current ITENS record from the current EstLote record after trying to open it for edit;
 * the copy lambda reads each batch field and writes it to the named item field.
 */
#include "ui/search/batch_choice.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "platform/exceptions.h"

namespace velkoran {

void CopyBatchIntoItem(TDM& dm, TDM2& dm2) {
    TClientDataSet& item = dm2.ITENS;
    TClientDataSet& batch = dm.EstLote;
    try {
        item.Edit();
    } catch (const Exception&) {
        // Already being edited, or nothing to edit: the copy below tells.
    }
    const auto copy = [&](const char* to, const char* from) {
        item.FieldByName(QLatin1String(to))
            .SetValue(batch.FieldByName(QLatin1String(from)).Value());
    };
    // Nothing is posted here; the values stay in the edit buffer.
    copy("FABRICANTE", "FORNECEDOR");
    copy("NUMLOTEMEDICAM", "LOTE");
    copy("LABORATORIO", "LABORATORIO");
}

}  // namespace velkoran
