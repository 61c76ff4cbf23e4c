/*
 * Builds the shared prescriber dialog: a grid over MEDICOS with Enter, Esc and Insert buttons, and
 * a hidden registration panel bound to the same data source. Choosing writes the current MEDICOS
 * row into DM2.PEDIDOS, refreshes the order screen, closes MEDICOS and accepts. Cancelling lets
 * the subclass restore the order. Insert appends a row and shows the panel, which disables the
 * grid buttons until OK or Cancela hides it. OK copies the panel into the row, checks the required
 * fields, posts, and then chooses that row. The event filter maps grid keys and leaving the number
 * editor onto these same actions.
 */
#include "ui/prescriber/prescriber_dialog.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/prescriber_choices.h"
#include "data/rules/prescriber_order.h"
#include "data/rules/sql_helpers.h"
#include "framework/db_controls.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"
#include "ui/clerk_input.h"
#include "ui/prescriber/prescriber_grid.h"
#include "ui/prescriber/prescriber_screen.h"
#include "ui/widget_builder.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

// The registration panel's required fields, in the order the clerk is told about them.
struct RequiredField {
    // The MEDICOS field name that is checked.
    const char* column;
    // The text named in the "Cadastro incompleto" message.
    const char* caption;
};
// The registration number and the speciality are the register's key.
const RequiredField kRequired[] = {{"NOME", "Nome"},
                                   {"CRM", "Nº Registro"},
                                   {"ESPECIALIDADE", "Especialidade"},
                                   {"CONSELHOPROFISSIONAL", "Conselho"},
                                   {"UFCONSELHO", "U.F."}};

// Empty, or one to three blanks and nothing else.
bool Blank(const QString& text) {
    // Only these exact strings count as blank: four spaces, or " X", are not blank.
    return text.isEmpty() || text == QLatin1String(" ") || text == QLatin1String("  ") ||
           text == QLatin1String("   ");
}

// Empty combo text clears the field; any other text is written only when it differs from the
// field, so an equal value is left untouched.
void SetComboField(TClientDataSet& dataSet, const char* column, const QComboBox& combo) {
    TField& field = dataSet.FieldByName(QLatin1String(column));
    if (combo.currentText().isEmpty()) {
        field.Clear();
    } else if (field.AsString() != combo.currentText()) {
        field.SetAsString(combo.currentText());
    }
}

}  // namespace

// The grid is built first, then the panel over it. The panel starts hidden, so the dialog opens
// with all three grid buttons enabled and the focus on the grid.
TPrescriberDialog::TPrescriberDialog(const PrescriberDialogDesign& design, TDM& dm, TDM2& dm2,
                                     PrescriberScreen& screen, QWidget* parent)
    : QDialog(parent), dm_(dm), dm2_(dm2), screen_(screen) {
    setObjectName(QLatin1String(design.formName));
    setWindowTitle(QString::fromUtf8(design.caption));
    setModal(true);
    // The child rectangles below are absolute positions inside this fixed 700 by 420 area.
    setFixedSize(700, 420);
    BuildGrid(design);
    BuildPanel(design);
    HidePanel();
}

TPrescriberDialog::~TPrescriberDialog() = default;

void TPrescriberDialog::BuildGrid(const PrescriberDialogDesign& design) {
    Grade = makeGrid(this, QLatin1String(design.gridName), QRect(8, 8, 684, 356));
    ShowPrescribers(*Grade, dm_.DS_MEDICOS);
    // The filter handles Return, Enter, Esc and Insert before the view sees them.
    Grade->installEventFilter(this);
    BotEnter = makeButton(this, QLatin1String(design.enterName), QStringLiteral("Enter"),
                          QRect(8, 376, 90, 32));
    BotCancProc = makeButton(this, QLatin1String(design.cancelName), QStringLiteral("Esc"),
                             QRect(106, 376, 90, 32));
    BotInsert = makeButton(this, QLatin1String(design.insertName), QStringLiteral("Insert"),
                           QRect(204, 376, 90, 32));
    // Only Enter is the default button; focusing another button does not make it the default.
    for (QPushButton* button : {BotEnter, BotCancProc, BotInsert})
        button->setAutoDefault(false);
    BotEnter->setDefault(true);
    connect(BotEnter, &QPushButton::clicked, this, [this] { Choose(); });
    connect(BotCancProc, &QPushButton::clicked, this, [this] { CancelChoice(); });
    connect(BotInsert, &QPushButton::clicked, this, [this] { Register(); });
}

void TPrescriberDialog::BuildPanel(const PrescriberDialogDesign& design) {
    PainelCad = makePanel(this, QLatin1String(design.panelName), QRect(60, 24, 580, 330));
    makeLabel(PainelCad, QStringLiteral("LabelCad"), QString::fromUtf8(design.panelCaption),
              QRect(12, 8, 556, 20));
    int top = 36;
    // Each row puts its caption at x 12 and its control at x 130 on the running top, then moves
    // down 32. Nome sits at 36, Nº Registro at 68, and the eighth row (the attendant) at 260, just
    // above the OK buttons at 292.
    auto row = [this, &top](const char* caption, QWidget* control, int width) {
        makeLabel(PainelCad, QString(), QString::fromUtf8(caption), QRect(12, top + 4, 110, 20));
        control->setGeometry(130, top, width, 24);
        top += 32;
    };
    EditNome = makeEdit(PainelCad, QStringLiteral("DBEditNome"), {});
    row("Nome", EditNome, 430);
    EditCRM = makeEdit(PainelCad, QStringLiteral("DBEditCRM"), {});
    row("Nº Registro", EditCRM, 120);
    EditEspecialidade = makeEdit(PainelCad, QStringLiteral("DBEditEspecialidade"), {});
    row("Especialidade", EditEspecialidade, 260);
    ComboConselho = makeComboBox(PainelCad, QStringLiteral("DBComboConselho"), {});
    ComboConselho->addItems(DialogCouncilChoices());
    row("Conselho", ComboConselho, 100);
    ComboUF = makeComboBox(PainelCad, QStringLiteral("DBComboUFConselho"), {});
    ComboUF->addItems(CouncilStateChoices());
    row("U.F.", ComboUF, 70);
    EditEndereco = makeEdit(PainelCad, QStringLiteral("DBEditEndereco"), {});
    row("Endereço", EditEndereco, 430);
    EditObservacao = makeEdit(PainelCad, QStringLiteral("DBEditObservacao"), {});
    row("Observação", EditObservacao, 430);
    EditAtendente = makeEdit(PainelCad, QStringLiteral("EditAtendente"), {});
    // EditAtendente gets no binder here, so UpdateNewRow does not write its text into MEDICOS.
    row(design.attendantCaption, EditAtendente, 200);
    BotOk = makeButton(PainelCad, QStringLiteral("BotOk"), QStringLiteral("OK"),
                       QRect(380, 292, 90, 30));
    BotCancela = makeButton(PainelCad, QStringLiteral("BotCancela"), QStringLiteral("Cancela"),
                            QRect(478, 292, 90, 30));
    BotOk->setAutoDefault(false);
    BotCancela->setAutoDefault(false);
    connect(BotOk, &QPushButton::clicked, this, [this] { RegisterOk(); });
    connect(BotCancela, &QPushButton::clicked, this, [this] { RegisterCancel(); });

    TDataSource& source = dm_.DS_MEDICOS;
    const std::pair<QLineEdit*, const char*> bound[] = {{EditNome, "NOME"},
                                                        {EditEspecialidade, "ESPECIALIDADE"},
                                                        {EditEndereco, "ENDERECO"},
                                                        {EditObservacao, "OBSERVACAO"}};
    for (const auto& [edit, column] : bound)
        editBinders_.push_back(new TDBEditBinder(*edit, source, QLatin1String(column)));
    // The number's binder is kept apart so that LeaveNumber can push just that editor into the
    // row. It is also added to editBinders_, so UpdateNewRow writes it along with the rest.
    crmBinder_ = new TDBEditBinder(*EditCRM, source, QStringLiteral("CRM"));
    editBinders_.push_back(crmBinder_);
    // The combo binders are not kept. UpdateNewRow writes the combos through SetComboField
    // instead.
    new TDBComboBinder(*ComboConselho, source, QStringLiteral("CONSELHOPROFISSIONAL"));
    new TDBComboBinder(*ComboUF, source, QStringLiteral("UFCONSELHO"));
    // Focus leaving the number editor reaches LeaveNumber through eventFilter.
    EditCRM->installEventFilter(this);
}

bool TPrescriberDialog::Registering() const {
    // The panel's visibility is the registration mode. isVisibleTo ignores whether the dialog
    // itself is shown, so the answer is right before exec as well.
    return PainelCad->isVisibleTo(this);
}

void TPrescriberDialog::HidePanel() {
    PainelCad->hide();
    BotEnter->setEnabled(true);
    BotCancProc->setEnabled(true);
    BotInsert->setEnabled(true);
    // Restores the grid state that Register disabled.
    FocusIfPossible(Grade);
}

// A closed or empty list makes Enter do nothing. Otherwise the order is put into edit and receives
// the current row, merged with the clerk's council picks.
void TPrescriberDialog::Choose() {
    TClientDataSet& medicos = dm_.MEDICOS;
    if (!medicos.Active() || medicos.IsEmpty())
        return;
    TClientDataSet& order = dm2_.PEDIDOS;
    PostAndEdit(order);
    WritePrescriber(order, CurrentPrescriber(medicos), screen_.choices);
    // The editors are filled from what the order holds after WritePrescriber, not from the MEDICOS
    // row.
    screen_.Show(order.FieldByName(QStringLiteral("CRM")).AsString(),
                 order.FieldByName(QStringLiteral("MEDICO")).AsString(),
                 order.FieldByName(QStringLiteral("CONSELHOPROFISSIONAL")).AsString(),
                 order.FieldByName(QStringLiteral("UFCONSELHO")).AsString());
    // The list is closed before the dialog ends, so the next lookup reopens it with its own query.
    medicos.Close();
    // focusNext is optional; an empty callback is skipped.
    if (screen_.focusNext)
        screen_.focusNext();
    accept();
}

// Calls QDialog::reject directly, so the registering check in this class's reject override is
// bypassed.
void TPrescriberDialog::CancelChoice() {
    RestoreOrder();
    dm_.MEDICOS.Close();
    QDialog::reject();
}

void TPrescriberDialog::reject() {
    // QDialog routes Esc here. While the panel is open this is ignored, so the typed row survives
    // and only Cancela leaves the panel.
    if (!Registering())
        CancelChoice();
}

void TPrescriberDialog::Register() {
    TClientDataSet& medicos = dm_.MEDICOS;
    // A closed list, or a panel that is already open, makes Insert do nothing.
    if (!medicos.Active() || Registering())
        return;
    BotEnter->setEnabled(false);
    BotCancProc->setEnabled(false);
    BotInsert->setEnabled(false);
    PainelCad->show();
    PainelCad->raise();
    medicos.Append();
    // The subclass sets the appended row's first values and picks the control that takes the
    // focus.
    StartNewRow();
}

// Works only on a row still being inserted. For example, if 1234 is registered to "A" and
// NameForNumber gives "B", the clerk is told, the number is cleared and the focus returns to it.
// If the name matches "A", the insert is dropped and the existing row becomes current. In every
// case except a refusal, the focus moves to the council combo.
void TPrescriberDialog::LeaveNumber() {
    TClientDataSet& medicos = dm_.MEDICOS;
    if (!Registering() || medicos.State() != TDataSetState::dsInsert)
        return;
    // The editor's text is pushed into the row before the check, so a refused number can be
    // cleared from the field as well.
    crmBinder_->UpdateRecord();
    const QString number = EditCRM->text();
    TSQLQuery& query = dm_.SQLQuery1;
    query.Close();
    query.SetSQL(QStringLiteral("Select CRM, NOME from MEDICOS where CRM = :CRM"));
    query.Params.SetValue(QStringLiteral("CRM"), number);
    query.Open();
    // If several rows share the number, only the first row returned has its name compared.
    if (query.RecordCount() > 0) {
        const QString registeredName = query.FieldByName(QStringLiteral("NOME")).AsString();
        if (registeredName != NameForNumber()) {
            query.Close();
            ShowMessage(QStringLiteral("O CRM ") + number + QStringLiteral(" pertence a ") +
                        registeredName + QStringLiteral(". Favor informar o CRM correto para ") +
                        NameForNumber() + QStringLiteral(" ou informar o nome correto do médico."));
            medicos.FieldByName(QStringLiteral("CRM")).Clear();
            EditCRM->clear();
            FocusIfPossible(EditCRM);
            return;
        }
        // The appended row is dropped before the cursor moves, so the existing row is the one
        // Choose will take.
        medicos.Cancel();
        if (!medicos.Locate(QStringLiteral("CRM;NOME"), {number, registeredName})) {
            // The list holds other rows: it shows that number's instead.
            medicos.Close();
            dm_.SQLDS_Medicos.SetCommandText(QStringLiteral("Select ") +
                                             DesignedColumns("TDM", dm_.SQLDS_Medicos) +
                                             QStringLiteral(" from MEDICOS where CRM = :CRM "
                                                            "order by CRM"));
            dm_.SQLDS_Medicos.Params.SetValue(QStringLiteral("CRM"), number);
            medicos.Open();
            // After reopening, the list holds only rows with that number, so this locate finds the
            // registered row.
            medicos.Locate(QStringLiteral("CRM;NOME"), {number, registeredName});
        }
    }
    query.Close();
    FocusIfPossible(ComboConselho);
}

// Editors are written first, then the combos. CompleteNewRow runs last, so a subclass can override
// anything the panel put in the row.
void TPrescriberDialog::UpdateNewRow() {
    TClientDataSet& medicos = dm_.MEDICOS;
    for (TDBEditBinder* binder : editBinders_)
        binder->UpdateRecord();
    SetComboField(medicos, "CONSELHOPROFISSIONAL", *ComboConselho);
    SetComboField(medicos, "UFCONSELHO", *ComboUF);
    CompleteNewRow();
}

// The captions come back in kRequired order. For example, a name of two blanks and an empty U.F.
// give "Nome, U.F.".
QStringList TPrescriberDialog::MissingFields() const {
    QStringList missing;
    for (const RequiredField& field : kRequired) {
        if (Blank(dm_.MEDICOS.FieldByName(QLatin1String(field.column)).AsString()))
            missing << QString::fromUtf8(field.caption);
    }
    return missing;
}

void TPrescriberDialog::RegisterOk() {
    TClientDataSet& medicos = dm_.MEDICOS;
    if (!Registering())
        return;
    // After LeaveNumber has taken an existing row, the list is in browse state: nothing is saved,
    // and that row is chosen below.
    if (medicos.State() == TDataSetState::dsInsert || medicos.State() == TDataSetState::dsEdit) {
        UpdateNewRow();
        const QStringList missing = MissingFields();
        if (!missing.isEmpty()) {
            ShowMessage(QStringLiteral("Cadastro incompleto. Falta informar: ") +
                        missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
            return;
        }
        try {
            // Post can throw; for example, the database may refuse a duplicate number and
            // speciality.
            medicos.Post();
        } catch (const Exception& error) {
            ShowMessage(error.Message());
            // The row stays as typed, so that the clerk can correct it and press "OK" again.
            medicos.Edit();
            return;
        }
    }
    // The panel is hidden before Choose, which accepts and so ends the dialog.
    HidePanel();
    Choose();
}

void TPrescriberDialog::RegisterCancel() {
    TClientDataSet& medicos = dm_.MEDICOS;
    // Cancel drops the appended or edited row.
    medicos.Cancel();
    // A row whose save failed is still waiting to be sent; it goes too.
    if (medicos.Active() && medicos.ChangeCount() > 0)
        medicos.CancelUpdates();
    // The grid comes back with its buttons enabled, still on the dialog.
    HidePanel();
}

bool TPrescriberDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditCRM && event->type() == QEvent::FocusOut) {
        // Only focus changes that FocusMovedByClerk accepts run the number check.
        if (FocusMovedByClerk(event))
            LeaveNumber();
    } else if (watched == Grade && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The key is consumed even when its button is disabled, so the grid never acts on
                // it while the panel is open.
                if (BotEnter->isEnabled())
                    Choose();
                return true;
            case Qt::Key_Escape:
                if (BotCancProc->isEnabled())
                    CancelChoice();
                return true;
            case Qt::Key_Insert:
                // Register itself refuses while the panel is already open.
                Register();
                return true;
            default:
                break;
        }
    }
    // All other events go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

}  // namespace velkoran
