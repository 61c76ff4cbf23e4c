/*
 * Supplies TFormCRM's part of the shared prescriber dialog. It gives the design names and
 * captions, binds an attendant editor to MEDICOS.ATENDENTE, starts a new register row with the
 * number typed on the order screen, and gives the order back its earlier number when the dialog is
 * left without a prescriber name.
 */
#include "ui/prescriber/tformcrm.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/prescriber_order.h"
#include "framework/db_controls.h"
#include "ui/prescriber/prescriber_screen.h"

#include <QComboBox>
#include <QLineEdit>

namespace velkoran {

namespace {

const PrescriberDialogDesign kDesign{"FormCRM",      "Relação de Médicos",  "GradeCRM",
                                     "BotCRMEnter",  "BotCRMCancProc",      "BotCRMInsert",
                                     "PainelCadCRM", "Cadastro de Médicos", "Atendente"};

}  // namespace

TFormCRM::TFormCRM(TDM& dm, TDM2& dm2, PrescriberScreen& screen, QWidget* parent)
    : TPrescriberDialog(kDesign, dm, dm2, screen, parent) {
    editBinders_.push_back(
        new TDBEditBinder(*EditAtendente, dm_.DS_MEDICOS, QStringLiteral("ATENDENTE")));
}

void TFormCRM::StartNewRow() {
    // The new row takes the registration text exactly as it stands on the order screen, before the
    // clerk fills in the council and state.
    dm_.MEDICOS.FieldByName(QStringLiteral("CRM")).SetAsString(screen_.CrmText());
    FocusIfPossible(ComboConselho);
}

// The name being registered.
QString TFormCRM::NameForNumber() const {
    return EditNome->text();
}

// Without a prescriber name the order gets back the number it held before the clerk typed.
void TFormCRM::RestoreOrder() {
    if (!screen_.NameText().isEmpty())
        return;
    // Both the screen and the order's CRM field go back to crmOnEntry, so what is shown and what
    // is saved agree.
    if (screen_.crm != nullptr)
        screen_.crm->setText(screen_.crmOnEntry);
    TClientDataSet& order = dm2_.PEDIDOS;
    // The order row must be in edit before its field is set.
    order.Edit();
    order.FieldByName(QStringLiteral("CRM")).SetAsString(screen_.crmOnEntry);
    PostAndEdit(order);
}

}  // namespace velkoran
