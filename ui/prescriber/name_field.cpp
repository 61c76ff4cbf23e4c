/*
 * Tracks the prescriber-name field against the current work-area order and decides when leaving it
 * should run a name lookup. Enter stores the order's station and number and resets the typed flag.
 * Changed sets that flag when the text changes while the order is unchanged. Leaving with an empty
 * registration number consumes the flag to decide on the lookup.
 */
#include "ui/prescriber/name_field.h"

#include "data/rules/work_area_state.h"
#include "framework/client_dataset.h"
#include "framework/columns.h"
#include "ui/prescriber/prescriber_lookup.h"
#include "ui/prescriber/prescriber_screen.h"

#include <QLineEdit>

namespace velkoran {

void NameFieldMemory::StoreOrder(const TClientDataSet& order) {
    station_ = CurrentText(order, "ESTACAO");
    number_ = CurrentText(order, "NPEDIDO");
}

bool NameFieldMemory::IsStored(const TClientDataSet& order) const {
    return station_ == CurrentText(order, "ESTACAO") && number_ == CurrentText(order, "NPEDIDO");
}

void NameFieldMemory::Enter(const TClientDataSet& order) {
    StoreOrder(order);
    entered = true;
    typed = false;
}

void NameFieldMemory::Changed(const TClientDataSet& order) {
    // Before Enter nothing is recorded. Once typed is set it stays set until Enter, Esc or leaving
    // with an empty number clears it.
    if (!entered || typed)
        return;
    if (IsStored(order)) {
        typed = true;
    } else {
        StoreOrder(order);
        typed = false;
    }
}

void EnterNameField(const TClientDataSet& order, PrescriberScreen& screen) {
    screen.nameMemory.Enter(order);
    screen.savedName = CurrentText(order, "MEDICO");
}

bool EscapeInNameField(const TClientDataSet& order, PrescriberScreen& screen) {
    if (!CurrentText(order, "DATAPAGAMENTO").isEmpty())
        return false;
    screen.nameMemory.typed = false;
    if (screen.name != nullptr)
        screen.name->setText(screen.savedName);
    return true;
}

void LeaveNameField(PrescriberLookup& lookup) {
    NameFieldMemory& memory = lookup.screen.nameMemory;
    // Dropping entered makes later text changes count for nothing until the field is entered
    // again.
    if (lookup.screen.CrmText().isEmpty()) {
        memory.entered = false;
        if (memory.typed) {
            memory.typed = false;
            LookupPrescriberByName(lookup);
        }
    } else if (WorkArea().HeaderChanged) {
        LookupPrescriberByName(lookup);
    }
}

}  // namespace velkoran
