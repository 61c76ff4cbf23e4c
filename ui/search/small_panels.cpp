/*
 * Builds four small order-screen widgets: a batch list over DM.EstLote whose Enter or double click
 * copies the chosen batch into the current item, a read-only list of items short of stock that
 * hides itself when focus leaves, a credit panel with a close button, and a line edit bound to
 * OBS1 that tints itself while focused. The three panels start hidden at fixed rectangles and are
 * shown by their owner. The owning screen reacts to them through the std::function hooks, and each
 * hook is called only when it is set.
 */
#include "ui/search/small_panels.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/batch_choice.h"
#include "framework/db_controls.h"
#include "ui/clerk_input.h"
#include "ui/search/dataset_grid.h"
#include "ui/widget_builder.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

// Shared by the three panels: a raised frame that fills its own background, placed at its fixed
// rectangle and left hidden until its owner shows it.
void MakePanel(QFrame& panel, const char* name, const QRect& geometry) {
    panel.setObjectName(QLatin1String(name));
    panel.setFrameShape(QFrame::Panel);
    panel.setFrameShadow(QFrame::Raised);
    panel.setAutoFillBackground(true);
    panel.setGeometry(geometry);
    panel.hide();
}

}  // namespace

StockBatchPanel::StockBatchPanel(QWidget* parent, TDM& dm, TDM2& dm2)
    : QFrame(parent), dm_(dm), dm2_(dm2) {
    MakePanel(*this, "Painel_Estoque", {5, 282, 784, 276});
    LabelDescricao = makeLabel(this, QStringLiteral("DBText1"), {}, {8, 6, 500, 17});
    LabelCodigo = makeLabel(this, QStringLiteral("DBText2"), {}, {520, 6, 200, 17});
    DBGrid1 = makeGrid(this, QStringLiteral("DBGrid1"), {8, 28, 768, 206});
    // The grid shows DS_ESTLOTE in this column order, each pair giving a field name and its
    // caption.
    ShowDataSetInGrid(*DBGrid1, dm.DS_ESTLOTE,
                      {{QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor")},
                       {QStringLiteral("LOTE"), QStringLiteral("Lote")},
                       {QStringLiteral("VALIDADE"), QStringLiteral("Validade")},
                       {QStringLiteral("LABORATORIO"), QStringLiteral("Local")},
                       {QStringLiteral("SALDOCORRENTE"), QStringLiteral("Estoque Corr.")},
                       {QStringLiteral("SALDOPREVISTO"), QStringLiteral("Estoq. Disponiv.")},
                       {QStringLiteral("UNIDADE"), QStringLiteral("Unid.")}});
    BitBtn6 =
        makeButton(this, QStringLiteral("BitBtn6"), QStringLiteral("Fechar"), {352, 240, 81, 27});
    // The filter lets Enter in the grid choose a batch; see eventFilter.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { ChooseBatch(); });
    // Closing also closes EstLote, so a later ShowProduct sees an inactive set and blanks both
    // labels until the batch list is opened again.
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        dm_.EstLote.Close();
        hide();
        if (OnClosed)
            OnClosed();
    });
}

// Reads the current EstLote row; when the set is closed or empty, both labels are set to empty
// text and no field is read.
void StockBatchPanel::ShowProduct() {
    TClientDataSet& batches = dm_.EstLote;
    const bool rows = batches.Active() && !batches.IsEmpty();
    LabelDescricao->setText(rows ? batches.FieldByName(QStringLiteral("DESCRICAO")).AsString()
                                 : QString());
    LabelCodigo->setText(rows ? batches.FieldByName(QStringLiteral("CODIGO")).AsString()
                              : QString());
}

// Any step can stop the choice: no batch row, the hook refusing, or CopyBatchIntoItem returning
// false. OnBatchChosen runs only when all of them pass. An unset MayChangeItem counts as allowed,
// and the panel is not hidden here.
void StockBatchPanel::ChooseBatch() {
    if (!dm_.EstLote.Active() || dm_.EstLote.IsEmpty())
        return;
    if (MayChangeItem && !MayChangeItem())
        return;
    if (!CopyBatchIntoItem(dm_, dm2_))
        return;
    if (OnBatchChosen)
        OnBatchChosen();
}

bool StockBatchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (IsEnterKey(key)) {
            ChooseBatch();
            // Returning true consumes the key, so the grid itself never receives this Enter.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

InsufficientStockPanel::InsufficientStockPanel(QWidget* parent) : QFrame(parent) {
    MakePanel(*this, "Panel_EstoqueInsuficiente", {120, 105, 532, 352});
    Memo_EstoqueInsuficiente = new QPlainTextEdit(this);
    Memo_EstoqueInsuficiente->setObjectName(QStringLiteral("Memo_EstoqueInsuficiente"));
    Memo_EstoqueInsuficiente->setGeometry(8, 8, 516, 296);
    Memo_EstoqueInsuficiente->setReadOnly(true);
    btn3 = makeButton(this, QStringLiteral("btn3"), QStringLiteral("OK"), {226, 314, 81, 27});
    setFocusPolicy(Qt::StrongFocus);
    connect(btn3, &QPushButton::clicked, this, [this] { hide(); });
}

void InsufficientStockPanel::ShowLines(const QStringList& lines) {
    // The geometry is reset on each show, so a panel moved or resized since it was last shown
    // comes back at its fixed place.
    setGeometry(120, 105, 532, 352);
    Memo_EstoqueInsuficiente->setPlainText(lines.join(QLatin1Char('\n')));
    show();
    // It is raised and focused so that it sits above sibling controls and a later focus loss
    // reaches focusOutEvent.
    raise();
    setFocus();
}

void InsufficientStockPanel::HideLines() {
    hide();
    // Unlike btn3, which only hides the panel, this also drops the text.
    Memo_EstoqueInsuficiente->clear();
}

void InsufficientStockPanel::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    // Leaving the panel for one of its own controls is not leaving it.
    QWidget* now = focusWidget();
    // Focus taken by a popup also keeps the panel open. For any other reason the panel hides
    // unless the focus widget lies inside it.
    if (event->reason() != Qt::PopupFocusReason && (now == nullptr || !isAncestorOf(now)))
        hide();
}

CreditPanel::CreditPanel(QWidget* parent) : QFrame(parent) {
    MakePanel(*this, "PainelCrediario", {120, 105, 532, 300});
    BitBtn49 =
        makeButton(this, QStringLiteral("BitBtn49"), QStringLiteral("Fechar"), {226, 262, 81, 27});
    // OnClosed runs before hide, the reverse of StockBatchPanel's close, so the hook runs while
    // the panel is still visible.
    connect(BitBtn49, &QPushButton::clicked, this, [this] {
        if (OnClosed)
            OnClosed();
        hide();
    });
}

ObservationField::ObservationField(QWidget* parent, TDM2& dm2)
    : QLineEdit(parent), binder_(new TDBEditBinder(*this, dm2.DS_PEDIDOS, QStringLiteral("OBS1"))) {
    setObjectName(QStringLiteral("DBEdit5"));
}

void ObservationField::focusInEvent(QFocusEvent* event) {
    QPalette colours = palette();
    // Only the Base role changes on the copied palette; all other roles keep their current
    // colours.
    colours.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    setPalette(colours);
    QLineEdit::focusInEvent(event);
}

void ObservationField::focusOutEvent(QFocusEvent* event) {
    QPalette colours = palette();
    // Base goes back to the default palette's colour, not to whatever colour the widget had before
    // it gained focus.
    colours.setColor(QPalette::Base, QPalette().color(QPalette::Base));
    setPalette(colours);
    QLineEdit::focusOutEvent(event);
}

void ObservationField::keyPressEvent(QKeyEvent* event) {
    if (IsEnterKey(event->key())) {
        // The text is written to the record first. Because this Enter never reaches
        // QLineEdit::keyPressEvent, returnPressed is not emitted.
        binder_->UpdateRecord();
        focusNextChild();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace velkoran
