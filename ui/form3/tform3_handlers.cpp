/*
 * Handles the dialog's buttons and field exits, moving health-unit data between the order record
 * DM2->PEDIDOS and the units data set DM->CLIENTES. NameLookup is the hub. An empty name clears
 * the patient columns, a name matching exactly one unit copies that unit into the order, and any
 * other count opens the list panel. From that panel, BotCliEnterClick copies the chosen unit,
 * applies its agreement and closes the dialog through Voltar. The lookingUp_ flag keeps
 * FormActivate and DBEdit9Exit from starting a look-up inside one another, and nameOnEntry_, taken
 * on entering the name field, is what the list's Esc puts back.
 */
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/settings/site_settings.h"
#include "framework/db_controls.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/win_exec.h"
#include "ui/form3/tform3.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace velkoran {

namespace {

TField& OrderColumn(const char* name) {
    return DM2->PEDIDOS.FieldByName(QLatin1String(name));
}

// Puts the order into edit mode once, then clears each named column; nothing is posted here.
void ClearOrderColumns(std::initializer_list<const char*> names) {
    DM2->PEDIDOS.Edit();
    for (const char* name : names)
        OrderColumn(name).Clear();
}

// A field that refuses the value it was left with takes the focus back once the move that
// left it is over.
void FocusBack(QWidget* widget) {
    // A zero-delay timer runs after the focus move in progress has finished, since focus set
    // inside an exit handler would be undone by that move. With the widget as context, the call is
    // dropped if the widget is destroyed first.
    QTimer::singleShot(0, widget, [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

}  // namespace

QString TForm3::OrderText(const char* column) const {
    return OrderColumn(column).AsString();
}

// What the clerk typed into the name field reaches the order before it is read.
void TForm3::WriteTypedName() {
    // Skipped while no binder exists for the name field.
    if (nameBinder_ != nullptr)
        nameBinder_->UpdateRecord();
}

void TForm3::Verifica_Cliente() {
    ShowUnitsLike(OrderText("NOME"), OrderText("FONE"));
}

void TForm3::FormActivate() {
    // Set for the whole activation so that the name field's exit, fired as focus moves during the
    // look-up, does not start a second look-up.
    lookingUp_ = true;
    Verifica_Cliente();
    Focus(DBEdit9);
    // When the field already had the focus, no enter event follows, so the name on entry is taken
    // here for the list's Esc.
    if (!DBEdit9->hasFocus())
        DBEdit9Enter();
    NameLookup();
    lookingUp_ = false;
}

void TForm3::NameLookup() {
    WriteTypedName();
    TClientDataSet& order = DM2->PEDIDOS;
    const QString name = OrderText("NOME");
    if (name.isEmpty()) {
        ClearOrderColumns(
            {"FONE", "PACIENTE", "FONEPACIENTE", "TIPODOCUMENTO", "UFEMISSAODOCUMENTO"});
        DBEdit1->clear();
        Focus(DBEdit2);
        return;
    }
    // With exactly one unit of this name, it is copied without the list. Post saves the copy, and
    // the second Edit leaves the order in edit mode, as the other paths leave it.
    if (CountUnitsNamed(name) == 1) {
        OpenUnitsNamed(name);
        order.Edit();
        CopyUnitIntoOrder(DM->CLIENTES, order, false);
        KeepUnitValues(DM->CLIENTES, Values, false);
        order.Post();
        order.Edit();
        return;
    }
    // With zero or several matches, the list opens near the name. Clearing cancelButton_ lets the
    // list handle Esc instead of Voltar.
    OpenUnitListNear(name);
    PainelCliProcura->setGeometry(10, 7, 752, 392);
    PainelCliProcura->show();
    PainelCliProcura->raise();
    cancelButton_ = nullptr;
    Focus(GradeClientes);
}

void TForm3::BotCliEnterClick() {
    TClientDataSet& clients = DM->CLIENTES;
    // There is nothing to choose when the list is closed or has no rows, and the order is left
    // untouched.
    if (!clients.Active() || clients.IsEmpty())
        return;
    TClientDataSet& order = DM2->PEDIDOS;
    order.Edit();
    CopyUnitIntoOrder(clients, order, true);
    KeepUnitValues(clients, Values, true);
    // Marks the choice as made from the list before Values is handed to ApplyAgreement.
    Values.ChosenFromList = true;
    ApplyAgreement(order, Values);
    order.Edit();
    PainelCliProcura->hide();
    cancelButton_ = FechPedidos;
    Verifica_Cliente();
    // Closes the dialog through the Voltar button, as if the clerk had pressed it.
    FechPedidos->click();
}

void TForm3::BotCliEscClick() {
    TClientDataSet& order = DM2->PEDIDOS;
    order.Edit();
    // Restores the name saved on entering the field, dropping the one the list was opened for.
    OrderColumn("NOME").SetAsString(nameOnEntry_);
    order.Post();
    PainelCliProcura->hide();
    DM->CLIENTES.Close();
    Focus(DBEdit9);
    cancelButton_ = FechPedidos;
}

void TForm3::SetListEnabled(bool enabled) {
    for (QWidget* widget : {static_cast<QWidget*>(BotCliF1), static_cast<QWidget*>(BotCliEnter),
                            static_cast<QWidget*>(BotCliEsc), static_cast<QWidget*>(BotCliInsert)})
        widget->setEnabled(enabled);
}

// The order's telephone, unless it came with another unit chosen before: that one's number is
// not the new unit's.
QString TForm3::PhoneForNewUnit() const {
    // For example, if the order's FONE is set and a row with TIPO 5 and another name has that
    // number, the query returns its code and the new unit gets an empty telephone. With no such
    // row, the number is kept.
    const QString phone = OrderText("FONE");
    if (phone.isEmpty())
        return phone;
    TParams params;
    params.SetValue(QStringLiteral("FONE"), phone);
    params.SetValue(QStringLiteral("NOME"), OrderText("NOME"));
    const QVariant other =
        QueryValue(DM->SQLQuery1,
                   QStringLiteral("select first 1 CODIGO from CLIENTES where TIPO = 5 and "
                                  "FONE = :FONE and NOME <> :NOME"),
                   params);
    return IsNullValue(other) ? phone : QString();
}

// The new unit is a health unit, so that it shows in the lists that follow.
void TForm3::BotCliInsertClick() {
    PainelResumoCliente->setGeometry(8, 30, 531, 349);
    PainelResumoCliente->show();
    PainelResumoCliente->raise();
    TClientDataSet& clients = DM->CLIENTES;
    // Append starts a row that stays unposted until BotOkCliClick posts it or BotCancCliClick
    // cancels it. Until then, the list and its buttons are disabled, so the clerk cannot move off
    // the new row.
    clients.Append();
    clients.FieldByName(QStringLiteral("NOME")).SetAsString(OrderText("NOME"));
    clients.FieldByName(QStringLiteral("FONE")).SetAsString(PhoneForNewUnit());
    clients.FieldByName(QStringLiteral("ATENDENTE")).SetAsString(OrderText("RECEBIDOPOR"));
    clients.FieldByName(QStringLiteral("TIPO")).SetAsInteger(5);
    Focus(Nome);
    SetListEnabled(false);
    GradeClientes->setEnabled(false);
}

void TForm3::BotOkCliClick() {
    SetListEnabled(true);
    GradeClientes->setEnabled(true);
    // After posting, BotCliEnterClick takes the current row of CLIENTES into the order, so OK both
    // saves and chooses.
    DM->CLIENTES.Post();
    PainelResumoCliente->hide();
    BotCliEnterClick();
}

void TForm3::BotCancCliClick() {
    SetListEnabled(true);
    GradeClientes->setEnabled(true);
    DM->CLIENTES.Cancel();
    PainelResumoCliente->hide();
    FechPedidos->setEnabled(true);
    Focus(GradeClientes);
}

void TForm3::BotCliF1Click() {
    PainelPesqFone->show();
    PainelPesqFone->raise();
    SetListEnabled(false);
    BotCliEnter->setDefault(true);
    Focus(EditFone);
}

void TForm3::BotLocalizarClick() {
    // The list is reopened for the typed telephone, and the panel closes whether or not any row
    // matched.
    OpenUnitsByPhone(EditFone->text());
    ClosePhoneSearch();
}

void TForm3::ClosePhoneSearch() {
    PainelPesqFone->hide();
    EditFone->clear();
    SetListEnabled(true);
    Focus(GradeClientes);
}

void TForm3::StartClientRegister() {
    const QString commandLine = ClientRegisterCommandLine(
        ProgramFolder() + QStringLiteral("CADCLIEN.EXE"), OrderText("NOME"), OrderText("FONE"));
    // A failed start only tells the clerk, showing the command line that was tried.
    if (!WinExec(commandLine, SW_SHOWNORMAL))
        ShowMessage(
            QStringLiteral("Não foi possível iniciar o programa de cadastro de clientes:\r") +
            commandLine);
}

void TForm3::BotCadastroClick() {
    WriteTypedName();
    StartClientRegister();
}

void TForm3::FechPedidosClick() {
    WriteTypedName();
    // Leaving with an empty name field clears the unit's, document and payment columns from the
    // order. The dialog is accepted either way.
    if (DBEdit9->text().isEmpty())
        ClearOrderColumns({"NOME", "FONE", "TIPODOCUMENTO", "NUMDOCUMENTO", "ORGAOEXPEDIDOR",
                           "FONEPACIENTE", "CONVENIO", "FORMAPAGAMENTO"});
    accept();
}

void TForm3::DBEdit9Enter() {
    nameOnEntry_ = OrderText("NOME");
}

// The look-up runs again for the name left in the field. The list it may open keeps its rows:
// reading the units near the name again would replace the list the clerk is to choose from.
void TForm3::DBEdit9Exit() {
    if (lookingUp_)
        return;
    lookingUp_ = true;
    NameLookup();
    // With the setting on, an empty name is refused, and the focus returns to the field once the
    // exit is over.
    if (Settings().MandatoryClientNamePhone && OrderText("NOME").isEmpty()) {
        ShowMessage(
            QStringLiteral("Atenção: O campo \"Nome\" é de preenchimento obrigatório,\r"
                           "Favor preenchê-lo!"));
        FocusBack(DBEdit9);
    }
    if (PainelCliProcura->isHidden())
        Verifica_Cliente();
    lookingUp_ = false;
}

void TForm3::DBEdit1Exit() {
    bool opensRegister = false;
    // Unlike DBEdit4Exit, a problem here may send the clerk to the register program instead of
    // back to the field.
    const QString problem = TaxpayerProblem(DBEdit1->text(), true, &opensRegister);
    if (problem.isEmpty())
        return;
    ShowMessage(problem);
    if (opensRegister)
        StartClientRegister();
    else
        FocusBack(DBEdit1);
}

void TForm3::DBEdit4Exit() {
    const QString problem = TaxpayerProblem(DBEdit4->text(), false);
    if (problem.isEmpty())
        return;
    ShowMessage(problem);
    FocusBack(DBEdit4);
}

}  // namespace velkoran
