#pragma once

#include <functional>

class QComboBox;
class QString;

namespace velkoran {

class TDM;
class TDM2;
struct PrescriberScreen;

// The dialogs the lookups open when what was typed is not one registered prescriber.
enum class PrescriberDialogKind {
    ByCrm,   // TFormCRM
    ByName,  // TFormMedicos
};
using PrescriberDialogOpener = std::function<void(PrescriberDialogKind)>;

// What the lookups work on: the central MEDICOS (DM), the current work-area order (DM2), the
// order screen's prescriber editors and the way the dialogs open.
struct PrescriberLookup {
    TDM& dm;
    TDM2& dm2;
    PrescriberScreen& screen;
    PrescriberDialogOpener openDialog;
};

// Leaving the registration field. An empty number takes the prescriber off the order. A
// number that stands for one prescriber makes that prescriber the order's; one shared by two
// prescribers, or not registered, opens TFormCRM on the rows near it. Only the first four
// characters narrow the search, so numbers that share them read the same rows.
void LookupPrescriberByCRM(PrescriberLookup& lookup);

// Leaving the name field. An empty name takes the registration off the order. A name that
// stands for one prescriber makes that prescriber the order's (its register row completed with
// the council and state the clerk picked for it, when it lacks them); otherwise the typed
// registration number decides, and when it cannot, TFormMedicos opens near the name.
void LookupPrescriberByName(PrescriberLookup& lookup);

// Leaving the council or state combo (not locked), which held `valueOnEntry` when the clerk
// entered it. A council or state without a registration number and a name is taken off, and
// the focus goes back to the registration field; any other new value is the clerk's choice for
// the order's prescriber.
void LeaveCouncilCombo(TDM2& dm2, PrescriberScreen& screen, const QComboBox& combo,
                       const QString& valueOnEntry);

}  // namespace velkoran
