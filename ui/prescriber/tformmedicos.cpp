/*
 * Supplies TFormMedicos's part of the shared prescriber dialog. A new register row starts with no
 * number and with the name typed on the order screen. The attendant editor shows the order's
 * RECEBIDOPOR, and the order's prescriber name can be put back to what it held when the clerk
 * entered the name field.
 */
#include "ui/prescriber/tformmedicos.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/prescriber_order.h"
#include "ui/prescriber/prescriber_screen.h"

#include <QLineEdit>

namespace velkoran {

namespace {

const PrescriberDialogDesign kDesign{"FormMedicos",      "Relação de Profissionais de Saúde",
                                     "GradeMedicos",     "BotMedEnter",
                                     "BotMedCancProc",   "BotMedInsert",
                                     "PainelCadMedicos", "Cadastro de Profissionais de Saúde",
                                     "Responsável"};

}  // namespace

TFormMedicos::TFormMedicos(TDM& dm, TDM2& dm2, PrescriberScreen& screen, QWidget* parent)
    : TPrescriberDialog(kDesign, dm, dm2, screen, parent) {}

void TFormMedicos::StartNewRow() {
    TClientDataSet& medicos = dm_.MEDICOS;
    // CRM is cleared because a search by name brings no number for the new row, and the focus then
    // goes to the number editor.
    medicos.FieldByName(QStringLiteral("CRM")).Clear();
    medicos.FieldByName(QStringLiteral("NOME")).SetAsString(screen_.NameText());
    EditAtendente->setText(dm2_.PEDIDOS.FieldByName(QStringLiteral("RECEBIDOPOR")).AsString());
    FocusIfPossible(EditCRM);
}

// The name typed on the order screen.
QString TFormMedicos::NameForNumber() const {
    return screen_.NameText();
}

// Unlike TFormCRM, this restores with no check of the screen's current text: both the name editor
// and the order's MEDICO go back to savedName.
void TFormMedicos::RestoreOrder() {
    if (screen_.name != nullptr)
        screen_.name->setText(screen_.savedName);
    TClientDataSet& order = dm2_.PEDIDOS;
    order.Edit();
    order.FieldByName(QStringLiteral("MEDICO")).SetAsString(screen_.savedName);
    PostAndEdit(order);
}

void TFormMedicos::CompleteNewRow() {
    // The editor's attendant fills ATENDENTE only when the row has none, so an attendant already
    // on the row is kept.
    TField& attendant = dm_.MEDICOS.FieldByName(QStringLiteral("ATENDENTE"));
    if (attendant.AsString().isEmpty())
        attendant.SetAsString(EditAtendente->text());
}

}  // namespace velkoran
