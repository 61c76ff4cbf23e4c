/*
 * Builds and runs the modal dialog that identifies the order's health unit. The top fields are
 * bound to the current order (DM2.DS_PEDIDOS) and to the current client (DM.DS_CLIENTES). Three
 * hidden panels lie over them: the unit list, the new-unit form and the telephone search. An event
 * filter on the edits and the grid turns focus changes and keys into the dialog's handlers. The
 * list grid and the DM.CLIENTES cursor follow each other both ways, and closing the dialog closes
 * DM.CLIENTES.
 */
#include "ui/form3/tform3.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/settings/site_settings.h"
#include "framework/dataset_table_model.h"
#include "framework/db_controls.h"
#include "framework/db_navigator.h"
#include "ui/clerk_input.h"
#include "ui/modal_run.h"
#include "ui/widget_builder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace velkoran {

// The dialog the start-up created, while it exists.
TForm3* Form3 = nullptr;

namespace {

constexpr int kNameWidth = 80;

// The caption label sits 18 pixels above the edit, with the edit's width and 17 pixels of height.
// It is named "Label" followed by the edit's name.
QLineEdit* LabelledEdit(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry) {
    makeLabel(parent, QStringLiteral("Label") + name, caption,
              {geometry.x(), geometry.y() - 18, geometry.width(), 17});
    return makeEdit(parent, name, geometry);
}

}  // namespace

// The Build steps must come before BindData, which binds the edits they create. WatchKeys comes
// last, so that its search for push buttons finds those of every panel.
TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("  Identificação da Unidade de Saúde"));
    setModal(true);
    resize(800, 524);
    BuildControls();
    BuildListPanel();
    BuildNewUnitPanel();
    BuildPhonePanel();
    BindData();
    WatchKeys();
    cancelButton_ = FechPedidos;
}

TForm3::~TForm3() {
    // A non-zero clientObserver_ means BindData subscribed to DS_CLIENTES. A dialog made without
    // the data modules never subscribed and has nothing to undo.
    if (DM != nullptr && clientObserver_ != 0)
        DM->DS_CLIENTES.Unsubscribe(clientObserver_);
}

void TForm3::ShowForOrder() {
    // Each run starts with Enter on BotCliEnter and Esc on FechPedidos, whatever the last run
    // left.
    BotCliEnter->setDefault(true);
    cancelButton_ = FechPedidos;
    RunModal(*this);
}

void TForm3::BuildControls() {
    DBEdit9 = LabelledEdit(this, QStringLiteral("DBEdit9"), QStringLiteral("Unidade de Saúde"),
                           {16, 36, 400, 23});
    DBEdit9->setMaxLength(kNameWidth);
    DBEdit12 = LabelledEdit(this, QStringLiteral("DBEdit12"), QStringLiteral("Telefone"),
                            {424, 36, 160, 23});
    DBEdit1 = LabelledEdit(this, QStringLiteral("DBEdit1"), QStringLiteral("CNPJ/CPF"),
                           {592, 36, 192, 23});
    // Read-only, as the unit's CPF is corrected in the client register and not here.
    DBEdit1->setReadOnly(true);
    DBText1 = makeLabel(this, QStringLiteral("DBText1"), {}, {16, 66, 560, 17});
    // Its clicks refresh DM.CLIENTES once BindData binds it to the navigator.
    DBNavigator1 = new QToolButton(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setText(QStringLiteral("↻"));
    DBNavigator1->setGeometry(592, 62, 24, 23);
    DBEdit2 = LabelledEdit(this, QStringLiteral("DBEdit2"), QStringLiteral("Nome do paciente"),
                           {16, 112, 400, 23});
    DBEdit3 = LabelledEdit(this, QStringLiteral("DBEdit3"),
                           QStringLiteral("ID / Telefone do paciente"), {424, 112, 160, 23});
    BotCadastro =
        makeButton(this, QStringLiteral("BotCadastro"),
                   QStringLiteral("Abrir Cadastro da Unidade de Saúde"), {16, 160, 280, 27});
    FechPedidos = makeButton(this, QStringLiteral("FechPedidos"), QStringLiteral("Voltar"),
                             {680, 480, 104, 30});
    connect(BotCadastro, &QPushButton::clicked, this, [this] { BotCadastroClick(); });
    connect(FechPedidos, &QPushButton::clicked, this, [this] { FechPedidosClick(); });
}

void TForm3::BuildListPanel() {
    // The grid selects one whole row and cannot be edited. The four buttons repeat the grid's F1,
    // Enter, Esc and Insert keys.
    PainelCliProcura = makePanel(this, QStringLiteral("PainelCliProcura"), {10, 7, 752, 392});
    GradeClientes = makeGrid(PainelCliProcura, QStringLiteral("GradeClientes"), {8, 8, 736, 336});
    GradeClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GradeClientes->setSelectionMode(QAbstractItemView::SingleSelection);
    GradeClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GradeClientes->setWordWrap(false);
    BotCliF1 = makeButton(PainelCliProcura, QStringLiteral("BotCliF1"),
                          QStringLiteral("F1 - Pesquisa por telefone"), {8, 352, 200, 30});
    BotCliEnter = makeButton(PainelCliProcura, QStringLiteral("BotCliEnter"),
                             QStringLiteral("Enter - Confirma"), {216, 352, 170, 30});
    BotCliEsc = makeButton(PainelCliProcura, QStringLiteral("BotCliEsc"),
                           QStringLiteral("Esc - Cancela"), {394, 352, 170, 30});
    BotCliInsert = makeButton(PainelCliProcura, QStringLiteral("BotCliInsert"),
                              QStringLiteral("Insert - Inclui"), {572, 352, 170, 30});
    connect(BotCliF1, &QPushButton::clicked, this, [this] { BotCliF1Click(); });
    connect(BotCliEnter, &QPushButton::clicked, this, [this] { BotCliEnterClick(); });
    connect(BotCliEsc, &QPushButton::clicked, this, [this] { BotCliEscClick(); });
    connect(BotCliInsert, &QPushButton::clicked, this, [this] { BotCliInsertClick(); });
    PainelCliProcura->hide();
}

void TForm3::BuildNewUnitPanel() {
    QFrame* panel = PainelResumoCliente =
        makePanel(this, QStringLiteral("PainelResumoCliente"), {8, 30, 531, 349});
    makeLabel(panel, QStringLiteral("LabelResumoCliente"),
              QStringLiteral("Cadastrar nova Unidade de Saúde"), {8, 6, 500, 20});
    Nome = LabelledEdit(panel, QStringLiteral("Nome"), QStringLiteral("Nome"), {8, 48, 400, 23});
    Fone =
        LabelledEdit(panel, QStringLiteral("Fone"), QStringLiteral("Telefone"), {8, 94, 200, 23});
    ENDERECO = LabelledEdit(panel, QStringLiteral("ENDERECO"), QStringLiteral("Endereço"),
                            {8, 140, 400, 23});
    COMPLEMENTO = LabelledEdit(panel, QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"),
                               {8, 186, 300, 23});
    CEP = LabelledEdit(panel, QStringLiteral("CEP"), QStringLiteral("CEP"), {316, 186, 92, 23});
    E_MAIL =
        LabelledEdit(panel, QStringLiteral("E_MAIL"), QStringLiteral("E-mail"), {8, 232, 400, 23});
    DBEdit4 = LabelledEdit(panel, QStringLiteral("DBEdit4"), QStringLiteral("CNPJ/CPF"),
                           {8, 278, 200, 23});
    BotOkCli = makeButton(panel, QStringLiteral("BotOkCli"), QStringLiteral("OK - Salvar"),
                          {300, 310, 110, 30});
    BotCancCli = makeButton(panel, QStringLiteral("BotCancCli"), QStringLiteral("Cancelar"),
                            {416, 310, 106, 30});
    connect(BotOkCli, &QPushButton::clicked, this, [this] { BotOkCliClick(); });
    connect(BotCancCli, &QPushButton::clicked, this, [this] { BotCancCliClick(); });
    panel->hide();
}

void TForm3::BuildPhonePanel() {
    QFrame* panel = PainelPesqFone =
        makePanel(this, QStringLiteral("PainelPesqFone"), {200, 150, 360, 100});
    makeLabel(panel, QStringLiteral("LabelPesqFone"), QStringLiteral("Pesquisa por telefone"),
              {8, 6, 340, 20});
    EditFone = makeEdit(panel, QStringLiteral("EditFone"), {8, 40, 220, 23});
    BotLocalizar = makeButton(panel, QStringLiteral("BotLocalizar"), QStringLiteral("&Localizar"),
                              {240, 38, 110, 27});
    connect(BotLocalizar, &QPushButton::clicked, this, [this] { BotLocalizarClick(); });
    panel->hide();
}

// The fields follow the current order and the current health unit; without the data modules
// (a window made before them) the controls stay unbound.
void TForm3::BindData() {
    if (DM == nullptr || DM2 == nullptr)
        return;
    TDataSource& order = DM2->DS_PEDIDOS;
    // Only the order-name binder is kept in a member. The other binders are created and not
    // stored.
    nameBinder_ = new TDBEditBinder(*DBEdit9, order, QStringLiteral("NOME"));
    new TDBEditBinder(*DBEdit12, order, QStringLiteral("FONE"));
    new TDBEditBinder(*DBEdit2, order, QStringLiteral("PACIENTE"));
    new TDBEditBinder(*DBEdit3, order, QStringLiteral("FONEPACIENTE"));
    TDataSource& clients = DM->DS_CLIENTES;
    new TDBEditBinder(*DBEdit1, clients, QStringLiteral("CPF"));
    const std::pair<QLineEdit*, const char*> kNewUnit[] = {
        {Nome, "NOME"}, {Fone, "FONE"},     {ENDERECO, "ENDERECO"}, {COMPLEMENTO, "COMPLEMENTO"},
        {CEP, "CEP"},   {E_MAIL, "E_MAIL"}, {DBEdit4, "CPF"}};
    for (const auto& [edit, field] : kNewUnit)
        new TDBEditBinder(*edit, clients, QLatin1String(field));
    // Any change on DS_CLIENTES refreshes DBText1. The returned token is what the destructor
    // unsubscribes.
    clientObserver_ = clients.Subscribe([this](TDataEvent) { ShowClientName(); });
    navigator_ = new TDBNavigatorBinder(clients, this);
    navigator_->Bind(TNavigateBtn::nbRefresh, DBNavigator1);

    listModel_ = std::make_unique<TDataSetTableModel>(clients);
    GradeClientes->setModel(listModel_.get());
    // A reset can bring a new set of columns, so their captions, widths and hiding are applied
    // again.
    connect(listModel_.get(), &QAbstractItemModel::modelReset, this, [this] { ShowListColumns(); });
    connect(listModel_.get(), &TDataSetTableModel::currentRowChanged, this, [this](int row) {
        // Moves the grid to the dataset's current row. The check skips a row already current, so
        // this connection and the one below do not keep triggering each other.
        if (row >= 0 && GradeClientes->currentIndex().row() != row)
            GradeClientes->setCurrentIndex(listModel_->index(row, 0));
    });
    connect(GradeClientes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [](const QModelIndex& current) {
                TClientDataSet& list = DM->CLIENTES;
                // Grid rows count from 0 and RecNo from 1, so selecting grid row 2 moves
                // DM.CLIENTES to record 3.
                if (current.isValid() && list.Active() && list.RecNo() != current.row() + 1)
                    list.SetRecNo(current.row() + 1);
            });
}

void TForm3::ShowClientName() {
    // Empty when DM.CLIENTES is closed or has no NOME field.
    const TField* name =
        DM->CLIENTES.Active() ? DM->CLIENTES.FindField(QStringLiteral("NOME")) : nullptr;
    DBText1->setText(name != nullptr ? name->AsString() : QString());
}

// The list shows the name and telephone of each unit, one line each.
void TForm3::ShowListColumns() {
    for (int column = 0; column < listModel_->columnCount(); ++column) {
        TField* field = listModel_->FieldAt(column);
        // A column with no field gets an empty name, so the check below hides it.
        const QString name = field != nullptr ? field->FieldName() : QString();
        if (name == QLatin1String("NOME")) {
            field->DisplayLabel = QStringLiteral("Unidade de Saúde");
            GradeClientes->setColumnWidth(column, 500);
        } else if (name == QLatin1String("FONE")) {
            field->DisplayLabel = QStringLiteral("Telefone");
            GradeClientes->setColumnWidth(column, 180);
        }
        GradeClientes->setColumnHidden(
            column, name != QLatin1String("NOME") && name != QLatin1String("FONE"));
    }
}

void TForm3::WatchKeys() {
    for (QWidget* widget : {static_cast<QWidget*>(DBEdit9), static_cast<QWidget*>(DBEdit12),
                            static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit3),
                            static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit4),
                            static_cast<QWidget*>(Nome), static_cast<QWidget*>(Fone),
                            static_cast<QWidget*>(ENDERECO), static_cast<QWidget*>(COMPLEMENTO),
                            static_cast<QWidget*>(CEP), static_cast<QWidget*>(E_MAIL),
                            static_cast<QWidget*>(EditFone), static_cast<QWidget*>(GradeClientes)})
        widget->installEventFilter(this);
    // No button becomes default on focus, so Enter reaches the event filter. The only default is
    // the one ShowForOrder sets.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormActivate runs on the next event-loop pass, after the show has finished. It is skipped if
    // the dialog was hidden by then.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    // Esc never reaches QDialog, which would reject the dialog. It clicks the cancel button only
    // while that button is enabled, and otherwise does nothing.
    if (event->key() == Qt::Key_Escape) {
        if (cancelButton_ != nullptr && cancelButton_->isEnabled())
            cancelButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only focus moves that FocusMovedByClerk accepts run the handlers. DBEdit9 reacts on both
    // entry and exit, DBEdit1 and DBEdit4 only on exit. Returning false lets the focus change go
    // ahead.
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && FocusMovedByClerk(event)) {
        if (watched == DBEdit9 && type == QEvent::FocusIn)
            DBEdit9Enter();
        else if (watched == DBEdit9)
            DBEdit9Exit();
        else if (watched == DBEdit1 && type == QEvent::FocusOut)
            DBEdit1Exit();
        else if (watched == DBEdit4 && type == QEvent::FocusOut)
            DBEdit4Exit();
        return false;
    }
    if (type != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // In the grid, the four panel keys act as the buttons and are consumed. Every other key goes
    // on to the grid.
    if (watched == GradeClientes) {
        if (IsEnterKey(key->key()))
            BotCliEnterClick();
        else if (key->key() == Qt::Key_Escape)
            BotCliEscClick();
        else if (key->key() == Qt::Key_Insert)
            BotCliInsertClick();
        else if (key->key() == Qt::Key_F1)
            BotCliF1Click();
        else
            return false;
        return true;
    }
    if (watched == EditFone) {
        if (IsEnterKey(key->key()))
            BotLocalizarClick();
        else if (key->key() == Qt::Key_Escape)
            ClosePhoneSearch();
        else
            return false;
        return true;
    }
    // The CPF/CNPJ edit takes only digits, spaces and backspace. A '.' or '-' beeps and is
    // dropped. Keys with no text, such as the arrows, pass.
    if (watched == DBEdit4 && !key->text().isEmpty() && !IsEnterKey(key->key())) {
        const QChar c = key->text().front();
        if (!c.isDigit() && c != QLatin1Char(' ') && c != QLatin1Char('\b')) {
            QApplication::beep();
            return true;
        }
    }
    // Esc in the name field moves the focus to "Voltar" instead of clicking it. Being consumed
    // here, it never reaches keyPressEvent.
    if (watched == DBEdit9 && key->key() == Qt::Key_Escape) {
        Focus(FechPedidos);
        return true;
    }
    if (IsEnterKey(key->key())) {
        // Enter moves to the next field as Tab would. Leaving a non-empty unit name with
        // FormatClientName on also puts DM2.PEDIDOS into edit.
        if (watched == DBEdit9 && !DBEdit9->text().isEmpty() && Settings().FormatClientName)
            DM2->PEDIDOS.Edit();
        focusNextChild();
        return true;
    }
    return false;
}

// Closing the dialog lets the health units go.
void TForm3::done(int result) {
    // done runs for accept and reject alike, so every way out of the dialog closes DM.CLIENTES.
    if (DM != nullptr)
        DM->CLIENTES.Close();
    QDialog::done(result);
}

void TForm3::Focus(QWidget* widget) {
    // Skips a widget that is disabled or hidden.
    if (widget->isEnabled() && widget->isVisible())
        widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace velkoran
