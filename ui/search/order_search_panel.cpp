/*
 * Builds the order search panel PainelPesqPedido3 and acts as the view of its own Search. It lays
 * out the search edits, the days field, three result grids sharing one place, the buttons and the
 * wait panel. One event filter turns Enter, arrows and the clerk's focus changes into calls on
 * Search, which calls back into the panel to show, focus and hide. GradeTag records whether the
 * order grid last held a client-name or an order-number result. The order screen's buttons and
 * fields are reached only through the optional SetOrderButtonsEnabled and SetOrderFieldsEnabled
 * callbacks.
 */
#include "ui/search/order_search_panel.h"

#include "data/modules/tdm.h"
#include "data/settings/site_settings.h"
#include "ui/clerk_input.h"
#include "ui/search/dataset_grid.h"
#include "ui/widget_builder.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

// All three result grids occupy this rectangle, and ShowGrid keeps only one of them visible.
const QRect kGridPlace(11, 177, 772, 262);

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

// The key codes the arrow map speaks of (37 to 40).
int VirtualKey(int key) {
    switch (key) {
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            return 0;
    }
}

}  // namespace

// Search receives *this as its view before the widgets exist. Its constructor only stores the
// reference, so no Search call must reach the view before this constructor ends.
OrderSearchPanel3::OrderSearchPanel3(QWidget* parent, TDM& dm, TDM2& dm2)
    : QFrame(parent), Search(dm, dm2, *this) {
    setObjectName(QStringLiteral("PainelPesqPedido3"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setGeometry(2, 2, 788, 561);
    makeLabel(this, QStringLiteral("LabelPesqPedido3"), QStringLiteral("Pesquisa de Pedidos"),
              {11, 8, 300, 20});
    makeLabel(this, QStringLiteral("LabelCodPedido3"), QStringLiteral("Nº Pedido"),
              {11, 40, 120, 17});
    EditCodPedido3 = makeEdit(this, QStringLiteral("EditCodPedido3"), {11, 58, 120, 23});
    makeLabel(this, QStringLiteral("LabelNomePedido3"), QStringLiteral("Unid. de Saúde"),
              {141, 40, 300, 17});
    EditNomePedido3 = makeEdit(this, QStringLiteral("EditNomePedido3"), {141, 58, 400, 23});
    makeLabel(this, QStringLiteral("LabelNomePaciente"), QStringLiteral("Nome Paciente"),
              {141, 90, 300, 17});
    EditNomePaciente = makeEdit(this, QStringLiteral("EditNomePaciente"), {141, 108, 400, 23});
    makeLabel(this, QStringLiteral("LabelDias1"), QStringLiteral("Pesquisando últimos"),
              {560, 60, 130, 17});
    Edit7 = makeEdit(this, QStringLiteral("Edit7"), {690, 58, 50, 23});
    // The days field starts at 365, the same as Search.DaysText. EditKey copies the field into
    // DaysText before every search.
    Edit7->setText(QStringLiteral("365"));
    makeLabel(this, QStringLiteral("LabelDias2"), QStringLiteral("dias"), {744, 60, 30, 17});
    Edit_Telefone = makeEdit(this, QStringLiteral("Edit_Telefone"), {560, 108, 120, 23});
    EditConvPedido3 = makeEdit(this, QStringLiteral("EditConvPedido3"), {560, 140, 120, 23});
    Label228 = makeLabel(this, QStringLiteral("Label228"), QStringLiteral("Convênio"),
                         {560, 122, 120, 17});
    // The telephone and agreement edits and their label are built but kept hidden. Label228 still
    // takes the site's agreement caption in ShowSearchPanel.
    for (QWidget* hidden :
         {static_cast<QWidget*>(Edit_Telefone), static_cast<QWidget*>(EditConvPedido3),
          static_cast<QWidget*>(Label228)})
        hidden->hide();

    GradePesqPedido3 = makeGrid(this, QStringLiteral("GradePesqPedido3"), kGridPlace);
    ShowDataSetInGrid(*GradePesqPedido3, dm.DS_PEDIDOS,
                      {{QStringLiteral("TIPOPEDIDO"), QStringLiteral("Tipo")},
                       {QStringLiteral("ESTACAO"), QStringLiteral("Est")},
                       {QStringLiteral("NPEDIDO"), QStringLiteral("N.Pedido")},
                       {QStringLiteral("NOME"), QStringLiteral("NOME")},
                       {QStringLiteral("FONE"), QStringLiteral("FONE")},
                       {QStringLiteral("DATAPEDIDO"), QStringLiteral("DATAPEDIDO")},
                       {QStringLiteral("PRECOFINAL"), QStringLiteral("PRECOFINAL")},
                       {QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO")}});
    GradePesqPaciente3 = makeGrid(this, QStringLiteral("GradePesqPaciente3"), kGridPlace);
    ShowDataSetInGrid(*GradePesqPaciente3, dm.DS_PEDIDOS,
                      {{QStringLiteral("TIPOPEDIDO"), QStringLiteral("Tipo")},
                       {QStringLiteral("ESTACAO"), QStringLiteral("Est")},
                       {QStringLiteral("NPEDIDO"), QStringLiteral("N.Pedido")},
                       {QStringLiteral("PACIENTE"), QStringLiteral("PACIENTE")},
                       {QStringLiteral("DATAPEDIDO"), QStringLiteral("Data Pedido")},
                       {QStringLiteral("PRECOFINAL"), QStringLiteral("Preço Final")},
                       {QStringLiteral("QDEFORMULAS"), QStringLiteral("Qde. Fórm.")},
                       {QStringLiteral("CONVENIO"), QStringLiteral("Convênio")}});
    // GradePesqPedido3 is the grid visible at start; the patient grid and GradePesqConv3 stay
    // hidden until ShowGrid picks one.
    GradePesqPaciente3->hide();
    GradePesqConv3 = makeGrid(this, QStringLiteral("GradePesqConv3"), kGridPlace);
    GradePesqConv3->hide();

    BitBtn39 = makeButton(this, QStringLiteral("BitBtn39"),
                          QStringLiteral("< Esc> Abandonar / Voltar"), {420, 520, 180, 30});
    BotSairPesqPedido3 = makeButton(this, QStringLiteral("BotSairPesqPedido3"),
                                    QStringLiteral("OK - Fechar"), {610, 520, 160, 30});
    connect(BitBtn39, &QPushButton::clicked, this, [this] { Search.BitBtn39Click(); });
    connect(BotSairPesqPedido3, &QPushButton::clicked, this,
            [this] { Search.BotSairPesqPedido3Click(); });
    connect(GradePesqPedido3, &QTableView::doubleClicked, this,
            [this] { Search.GradePesqPedido3DblClick(); });

    Painel_Aguarde = makePanel(this, QStringLiteral("Painel_Aguarde"), {168, 96, 389, 89});
    makeLabel(Painel_Aguarde, QStringLiteral("LabelAguarde"),
              QStringLiteral("Pesquisando. Aguarde..."), {20, 30, 349, 20});
    Painel_Aguarde->hide();

    // Only these six widgets pass through eventFilter. The buttons and GradePesqConv3 get no key
    // handling here.
    for (QWidget* watched :
         {static_cast<QWidget*>(EditNomePedido3), static_cast<QWidget*>(EditCodPedido3),
          static_cast<QWidget*>(EditNomePaciente), static_cast<QWidget*>(Edit7),
          static_cast<QWidget*>(GradePesqPedido3), static_cast<QWidget*>(GradePesqPaciente3)})
        watched->installEventFilter(this);
    hide();
}

// Each of the four values has its own widget, so callers dereference the result directly; the
// final return covers only values outside the enum.
QLineEdit* OrderSearchPanel3::EditOf(SearchEdit edit) const {
    switch (edit) {
        case SearchEdit::ClientName:
            return EditNomePedido3;
        case SearchEdit::OrderNumber:
            return EditCodPedido3;
        case SearchEdit::PatientName:
            return EditNomePaciente;
        case SearchEdit::Days:
            return Edit7;
    }
    return nullptr;
}

void OrderSearchPanel3::ShowGrid(QTableView* grid) {
    // The chosen grid is reset to kGridPlace and shown each time, and the other two are hidden.
    for (QTableView* other : {GradePesqPedido3, GradePesqPaciente3, GradePesqConv3}) {
        if (other != grid)
            other->hide();
    }
    grid->setGeometry(kGridPlace);
    grid->show();
}

void OrderSearchPanel3::DisableOrderButtons() {
    // With no callback set, the order buttons are left as they are; the same holds for the fields
    // below.
    if (SetOrderButtonsEnabled)
        SetOrderButtonsEnabled(false);
}

void OrderSearchPanel3::EnableOrderButtons() {
    if (SetOrderButtonsEnabled)
        SetOrderButtonsEnabled(true);
}

void OrderSearchPanel3::DisableOrderFields() {
    if (SetOrderFieldsEnabled)
        SetOrderFieldsEnabled(false);
}

void OrderSearchPanel3::EnableOrderFields() {
    if (SetOrderFieldsEnabled)
        SetOrderFieldsEnabled(true);
}

void OrderSearchPanel3::ShowSearchPanel() {
    setGeometry(2, 2, 788, 561);
    show();
    raise();
    ShowGrid(GradePesqPedido3);
    // Label228 takes the site's agreement caption only when one is set. The client-name edit is
    // focused only when it is enabled.
    if (!Settings().AgreementFieldText.isEmpty())
        Label228->setText(Settings().AgreementFieldText);
    if (EditNomePedido3->isEnabled())
        EditNomePedido3->setFocus();
}

void OrderSearchPanel3::HideSearchPanel() {
    hide();
}

void OrderSearchPanel3::ShowWait() {
    Painel_Aguarde->setGeometry(168, 96, 389, 89);
    Painel_Aguarde->show();
    Painel_Aguarde->raise();
    // repaint paints at once instead of waiting for the event loop, so the wait message is visible
    // while Search.Run blocks on the query.
    Painel_Aguarde->repaint();
}

void OrderSearchPanel3::HideWait() {
    Painel_Aguarde->hide();
}

void OrderSearchPanel3::SetEditText(SearchEdit edit, const QString& text) {
    EditOf(edit)->setText(text);
}

void OrderSearchPanel3::FocusEdit(SearchEdit edit) {
    EditOf(edit)->setFocus();
}

void OrderSearchPanel3::FocusResultGrid(bool patients) {
    (patients ? GradePesqPaciente3 : GradePesqPedido3)->setFocus();
}

void OrderSearchPanel3::FocusAbandonButton() {
    BitBtn39->setFocus();
}

bool OrderSearchPanel3::EditKey(SearchEdit edit, int key) {
    // Enter first copies the days field into Search.DaysText, so the search uses what the clerk
    // typed there. GradeTag is set before the client and order-number searches. The patient search
    // has its own grid and leaves GradeTag unchanged.
    if (IsEnterKey(key)) {
        Search.DaysText = Edit7->text();
        const QString text = EditOf(edit)->text();
        switch (edit) {
            case SearchEdit::ClientName:
                GradeTag = 1;
                Search.SearchClientName(text);
                break;
            case SearchEdit::OrderNumber:
                GradeTag = 3;
                Search.SearchOrderNumber(text);
                break;
            case SearchEdit::PatientName:
                Search.SearchPatient(text);
                break;
            case SearchEdit::Days:
                break;
        }
        return true;
    }
    // For other keys, ArrowTarget gets the arrow map's codes (37 to 40), or 0 for a non-arrow key.
    // When it names an edit, focus moves there and the key is consumed.
    if (const std::optional<SearchEdit> target = ArrowTarget(edit, VirtualKey(key))) {
        FocusEdit(*target);
        return true;
    }
    return false;
}

bool OrderSearchPanel3::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses carry a key; for other events key stays 0, which IsArrow does not match.
    const int key = type == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (watched == Edit7) {
        // The clerk leaving the days field, or pressing Enter or an arrow in it, sends focus back
        // to the last search edit. Only a key press is consumed; a focus-out still reaches the
        // field.
        if ((type == QEvent::FocusOut && FocusMovedByClerk(event)) || IsEnterKey(key) ||
            IsArrow(key)) {
            Search.ReturnToLastSearchField();
            return type == QEvent::KeyPress;
        }
        return QFrame::eventFilter(watched, event);
    }
    if (watched == GradePesqPedido3 || watched == GradePesqPaciente3) {
        if (IsEnterKey(key)) {
            // The patient grid always returns to the patient edit. The order grid returns to the
            // number edit after a number search (GradeTag 3), and otherwise to the client-name
            // edit.
            const SearchEdit edit = watched == GradePesqPaciente3 ? SearchEdit::PatientName
                                    : GradeTag == 3               ? SearchEdit::OrderNumber
                                                                  : SearchEdit::ClientName;
            Search.ResultGridEnter(edit);
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
    for (SearchEdit edit :
         {SearchEdit::ClientName, SearchEdit::OrderNumber, SearchEdit::PatientName}) {
        if (watched != EditOf(edit))
            continue;
        // A clerk entering a search edit closes the previous result and shows the grid its search
        // fills. GradeTag follows the edit, so Enter on the now empty order grid comes back here.
        if (type == QEvent::FocusIn && FocusMovedByClerk(event)) {
            Search.CloseFound();
            ShowGrid(edit == SearchEdit::PatientName ? GradePesqPaciente3 : GradePesqPedido3);
            if (edit != SearchEdit::PatientName)
                GradeTag = edit == SearchEdit::OrderNumber ? 3 : 1;
        } else if (type == QEvent::FocusOut && FocusMovedByClerk(event)) {
            // The clerk leaving the edit stores it as the last search field, which the days field
            // returns to.
            Search.SearchEditExit(edit);
        } else if (type == QEvent::KeyPress && EditKey(edit, key)) {
            return true;
        }
    }
    // Everything not consumed above, including ordinary typing in the edits, goes on to the
    // frame's default filtering.
    return QFrame::eventFilter(watched, event);
}

}  // namespace velkoran
