/*
 * Sets up the prescriber fixture: it seeds the work-area orders and the central register of
 * prescribers and builds the order screen's editors on their own window. Opened and Lookup connect
 * the lookups to the real dialogs, while TypeCrm and TypeName copy the clerk's typing into both
 * the editor and the order's field. Order reads the order held in memory; StoredOrder,
 * StoredCouncil and Registered read what reached the databases.
 */
#include "tests/integration/prescriber/prescriber_fixture.h"

#include "data/rules/prescriber_choices.h"
#include "framework/sql_connection.h"
#include "tests/support/widget_application.h"
#include "ui/prescriber/tformcrm.h"
#include "ui/prescriber/tformmedicos.h"

namespace velkoran::testing {

namespace {

using namespace schema;

// Council and state are added only when given, so a row built without them has neither column
// seeded.
SeedRow Prescriber(const char* crm, const char* speciality, const char* name,
                   const char* council = nullptr, const char* state = nullptr) {
    SeedRow row{"MEDICOS", kCentral, {{"CRM", crm}, {"ESPECIALIDADE", speciality}, {"NOME", name}}};
    if (council != nullptr)
        row.values.push_back({"CONSELHOPROFISSIONAL", council});
    if (state != nullptr)
        row.values.push_back({"UFCONSELHO", state});
    return row;
}

// Opens a connection of its own, so it sees what reached the database file, not what the datasets
// hold in memory; only the first row's columns are read.
QStringList Read(const QString& dataBase, const QString& sql, int columns) {
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(dataBase, "win1252");
    TSQLQuery query(&connection);
    query.SetSQL(sql);
    query.Open();
    QStringList values;
    // With no row the list is empty, which differs from a row of empty values.
    if (query.RecordCount() > 0) {
        for (int i = 0; i < columns; ++i)
            values << query.Fields(i).AsString();
    }
    query.Close();
    connection.Close();
    return values;
}

}  // namespace

// The editors are children of window_, which owns and deletes them; screen_ keeps plain pointers
// to them.
PrescriberTest::PrescriberTest() : application_(WidgetApplication()) {
    window_.resize(600, 200);
    screen_.crm = new QLineEdit(&window_);
    screen_.council = new QComboBox(&window_);
    screen_.council->addItems(OrderCouncilChoices());
    screen_.state = new QComboBox(&window_);
    screen_.state->addItems(CouncilStateChoices());
    screen_.name = new QLineEdit(&window_);
}

// Order 5 carries the previous order's prescriber and council; order 6 is already paid.
void PrescriberTest::SetUp() {
    CreateModules({
        {"PEDIDOS",
         kInterface,
         {{"ESTACAO", "01"},
          {"NPEDIDO", 5},
          {"TIPOPEDIDO", "Pedido"},
          {"NOME", "POSTO VILA NOVA"},
          {"CRM", "123456"},
          {"MEDICO", "DR. CARLOS ALBERTO LIMA"},
          {"CONSELHOPROFISSIONAL", "CRM"},
          {"UFCONSELHO", "SP"},
          {"RECEBIDOPOR", "MARIA"},
          {"VENDEDOR", "Maria"},
          {"DATAPEDIDO", QDate(2026, 6, 10)}}},
        {"PEDIDOS",
         kInterface,
         {{"ESTACAO", "01"},
          {"NPEDIDO", 6},
          {"TIPOPEDIDO", "Pedido"},
          {"MEDICO", "DR. BRUNO SOUZA"},
          {"RECEBIDOPOR", "MARIA"},
          {"VENDEDOR", "Maria"},
          {"DATAPEDIDO", QDate(2026, 6, 9)},
          {"DATAPAGAMENTO", QDate(2026, 6, 9)}}},
        Prescriber("123456", "CLINICA GERAL", "DR. CARLOS ALBERTO LIMA", "CRM", "SP"),
        Prescriber("5432", "PEDIATRIA", "DRA. ANA PEREIRA", "CRM", "RJ"),
        Prescriber("54321", "ORTOPEDIA", "DR. BRUNO SOUZA", "CRO", "MG"),
        Prescriber("77777", "CARDIOLOGIA", "DR. JOAO MENDES", "CRM", "SP"),
        Prescriber("77777", "NEUROLOGIA", "DR. JOSE MENDES", "CRM", "PR"),
        Prescriber("88888", "DERMATOLOGIA", "DRA. LUCIA REIS"),
        Prescriber("99999", "CLINICA GERAL", "DR. PAULO DIAS", "CRM", "BA"),
        Prescriber("99999", "GERIATRIA", "DR. PAULO DIAS", "CRM", "BA"),
        Prescriber("11111", "UROLOGIA", "DR. MARCOS NUNES", "CRM", "PE"),
        Prescriber("22222", "UROLOGIA", "DR. MARCOS NUNES", "CRMV", "PE"),
    });
    OpenWorkAreaOrders();
    // The editors mirror order 5's prescriber, as the order screen would show it.
    screen_.Show("123456", "DR. CARLOS ALBERTO LIMA", "CRM", "SP");
    // Shown so that isVisible and focus changes on the editors and dialogs behave as on screen.
    window_.show();
}

void PrescriberTest::Opened(PrescriberDialogKind kind) {
    opened_.push_back(kind);
    // Recorded before any dialog runs, or left empty when the register is closed.
    openedOn_ = dm_->MEDICOS.Active() ? dm_->MEDICOS.FieldByName("NOME").AsString() : QString();
    // Without onDialog_ the dialog is never built, and only the kind and position are recorded.
    if (!onDialog_)
        return;
    // The dialog is deleted when Opened returns, right after onDialog_ has run.
    std::unique_ptr<TPrescriberDialog> dialog;
    if (kind == PrescriberDialogKind::ByCrm) {
        dialog = std::make_unique<TFormCRM>(*dm_, *dm2_, screen_, &window_);
    } else {
        dialog = std::make_unique<TFormMedicos>(*dm_, *dm2_, screen_, &window_);
    }
    dialog->show();
    // Made the active window so focus changes and key events behave as they do in a dialog the
    // clerk is using.
    QApplication::setActiveWindow(dialog.get());
    onDialog_(*dialog);
}

PrescriberLookup PrescriberTest::Lookup() {
    // The opener captures this, so the lookup must not outlive the fixture.
    return {*dm_, *dm2_, screen_, [this](PrescriberDialogKind kind) { Opened(kind); }};
}

// As the order screen's data-aware editors do: the typed text goes into the order's field.
void PrescriberTest::TypeCrm(const QString& text) {
    // Saved before the editor changes, as the value a cancelled dialog gives back.
    screen_.crmOnEntry = screen_.crm->text();
    screen_.crm->setText(text);
    // The order is put in edit mode before its field is written, as a data-aware editor would do.
    dm2_->PEDIDOS.Edit();
    dm2_->PEDIDOS.FieldByName("CRM").SetAsString(text);
}

void PrescriberTest::TypeName(const QString& text) {
    // The name shown before typing is kept as savedName, which a cancelled name dialog gives back.
    screen_.savedName = screen_.name->text();
    screen_.name->setText(text);
    dm2_->PEDIDOS.Edit();
    dm2_->PEDIDOS.FieldByName("MEDICO").SetAsString(text);
}

void PrescriberTest::ChooseInCombo(QComboBox* combo, const QString& text) {
    // The combo's text before the change is passed on with the new choice.
    const QString onEntry = combo->currentText();
    combo->setCurrentIndex(combo->findText(text));
    LeaveCouncilCombo(*dm2_, screen_, *combo, onEntry);
}

QStringList PrescriberTest::Order() const {
    QStringList values;
    for (const char* column : {"MEDICO", "CRM", "CONSELHOPROFISSIONAL", "UFCONSELHO"})
        values << dm2_->PEDIDOS.FieldByName(column).AsString();
    return values;
}

QStringList PrescriberTest::StoredOrder() {
    // Order 01.5 as the interface database holds it.
    return Read(":C:\\velkoran\\interfac\\velkoran.bd",
                "select MEDICO, CRM, CONSELHOPROFISSIONAL, UFCONSELHO from PEDIDOS "
                "where ESTACAO = '01' and NPEDIDO = 5",
                4);
}

QStringList PrescriberTest::StoredCouncil(const QString& crm) {
    return Read(":C:\\velkoran\\dados\\velkoran.bd",
                "select CONSELHOPROFISSIONAL, UFCONSELHO from MEDICOS where CRM = '" + crm + "'",
                2);
}

// Counts every row under the number, so one prescriber under two specialities counts twice.
int PrescriberTest::Registered(const QString& crm) {
    return Count(kCentral, "select count(*) from MEDICOS where CRM = '" + crm + "'");
}

}  // namespace velkoran::testing
