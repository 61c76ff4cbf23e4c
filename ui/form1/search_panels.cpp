/*
 * SearchPanels builds the item search's options panel, the observation field, the open-orders
 * panel with its menu and the credit panel, and wires the order search, stock panel and product
 * entry to the window's buttons and fields. It is the item search's view: ItemSearch calls back
 * into it to move the focus, hide or bring back the product entry and switch the window's buttons
 * and fields. One event filter serves the order panel, the order search and the stock panel,
 * taking double clicks on the bare order panel and the program's own showing and hiding of the
 * other two.
 */
#include "ui/form1/search_panels.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/person_name.h"
#include "data/schema/column_lists.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"
#include "ui/search/component_options_panel.h"
#include "ui/search/item_entry_panel.h"
#include "ui/search/open_orders_panel.h"
#include "ui/search/order_colour.h"
#include "ui/search/order_search_panel.h"
#include "ui/search/small_panels.h"
#include "ui/widget_builder.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>

namespace velkoran {

namespace {

// Hidden without handing the focus it holds to the next control: that would enter a field the
// clerk never chose, with whatever its entering does.
void HideKeepingFocusAway(QWidget* panel) {
    // Only a focus inside the panel is cleared; a focus elsewhere on the window stays.
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && panel->isAncestorOf(focused))
        focused->clearFocus();
    panel->hide();
}

// Without an active orders set the type is empty, and the double-click action gets that empty
// text.
QString CurrentOrderType() {
    const TClientDataSet& orders = DM2->PEDIDOS;
    return orders.Active() ? orders.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString()
                           : QString();
}

}  // namespace

// Items takes this object as its view before any panel exists; the four Connect steps then create
// the panels and handlers its view methods reach.
SearchPanels::SearchPanels(TForm1& form) : QObject(&form), Items(*DM, *DM2, *this), form_(form) {
    ConnectOrderSearch();
    ConnectItemSearch();
    ConnectOrderPanel();
    ConnectStockPanel();
}

bool SearchPanels::Busy() const {
    // entering_ is true only while the product entry's key handler is passing a key to the item
    // search.
    return entering_ || PainelOpcoesDeComponentes->isVisible();
}

void SearchPanels::ConnectOrderSearch() {
    // The order search is built on first use, so its hooks go in OnBuilt, which runs once when it
    // is built; the filter installed there lets eventFilter follow its showing and hiding.
    form_.search.OnBuilt = [this](OrderSearchPanel3& panel) {
        panel.SetOrderButtonsEnabled = [this](bool enabled) {
            enabled ? form_.EnableOrderButtons() : form_.DisableOrderButtons();
        };
        panel.SetOrderFieldsEnabled = [this](bool enabled) {
            enabled ? form_.EnableOrderFields() : form_.DisableOrderFields();
        };
        panel.Search.FormatPersonName = [](const QString& name) { return FormatPersonName(name); };
        panel.installEventFilter(this);
    };
    connect(form_.buttons.BitBtn7, &QPushButton::clicked, this, [this] {
        OrderSearchPanel3& panel = *form_.search.PainelPesqPedido3();
        panel.Search.Columns = CamposPedidos;
        panel.Search.BitBtn7Click();
    });
}

void SearchPanels::ConnectItemSearch() {
    QWidget* client = form_.centralWidget();
    PainelOpcoesDeComponentes = new ComponentOptionsPanel(client, DM->DS_Estoq, Items);
    form_.productEntry.PainelPesqItem->OnKeyPress = [this](QChar key, const QString& text) {
        Items.Columns = {CamposComponen, CamposEstoq};
        // The rollback gives entering_ back its earlier value when the handler returns, also when
        // it throws, so Busy reports the search only for the length of the call.
        const QScopedValueRollback<bool> entering(entering_, true);
        return Items.EditCodProdKeyPress(key, text);
    };
}

void SearchPanels::ConnectOrderPanel() {
    QWidget* client = form_.centralWidget();
    QFrame* orderPanel = form_.order.PainelPedidos;
    makeLabel(orderPanel, QStringLiteral("LabelObs"), QStringLiteral("Observações"),
              {176, 409, 80, 17});
    DBEdit5 = new ObservationField(orderPanel, *DM2);
    DBEdit5->setGeometry(258, 405, 358, 23);
    // In the panel's own tab order, not after the panels created over the window later.
    QWidget::setTabOrder(form_.order.DBGridItens, DBEdit5);

    Painel_Pedidos_Abertos = new OpenOrdersPanel(client, *DM2);
    PopupMenu1 = new QMenu(orderPanel);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Vertodosospedidosabertosnomomento1 =
        PopupMenu1->addAction(QStringLiteral("Ver todos os pedidos abertos no momento"));
    // The list uses the same columns as the order search.
    connect(Vertodosospedidosabertosnomomento1, &QAction::triggered, this,
            [this] { Painel_Pedidos_Abertos->ShowList(CamposPedidos); });
    orderPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        orderPanel, &QWidget::customContextMenuRequested, this,
        [this, orderPanel](const QPoint& at) { PopupMenu1->popup(orderPanel->mapToGlobal(at)); });
    // The filter takes double clicks on the order panel's bare background.
    orderPanel->installEventFilter(this);

    PainelCrediario = new CreditPanel(client);
    PainelCrediario->OnClosed = [this] {
        form_.EnableOrderButtons();
        form_.EnableOrderFields();
        GuardedFocus(form_.order.DBEditPedCRM);
    };
}

void SearchPanels::ConnectStockPanel() {
    StockBatchPanel& panel = *form_.stock.Painel_Estoque;
    // A batch is the item's as much as its quantity: a closed order's takes the code too.
    panel.MayChangeItem = [this] { return form_.OrderEditAllowed(); };
    panel.OnBatchChosen = [this] { FocusItemsGrid(); };
    // BitBtn2, disabled by ConsultStock while the batches show, is enabled again here.
    panel.OnClosed = [this] {
        form_.buttons.BitBtn2->setEnabled(true);
        form_.EnableOrderFields();
    };
    // The filter lets eventFilter ask the panel for its product each time the program shows it.
    panel.installEventFilter(this);
}

void SearchPanels::EnableOrderButtons() {
    form_.EnableOrderButtons();
}

void SearchPanels::DisableOrderButtons() {
    form_.DisableOrderButtons();
}

void SearchPanels::EnableOrderFields() {
    form_.EnableOrderFields();
}

void SearchPanels::HideProductEntry() {
    // What was typed has been used: the next item starts from an empty entry, however the
    // panel is opened again.
    form_.productEntry.EditCodProd->clear();
    HideKeepingFocusAway(form_.productEntry.PainelPesqItem);
}

void SearchPanels::ReturnToProductEntry() {
    // Entering the edit clears it; coming back from the message box behind the window's back
    // is no entering, so it is cleared here.
    form_.productEntry.EditCodProd->clear();
    form_.productEntry.PainelPesqItem->show();
    form_.productEntry.PainelPesqItem->raise();
    GuardedFocus(form_.productEntry.EditCodProd);
}

void SearchPanels::FocusItemsGrid() {
    QTableView* grid = form_.order.DBGridItens;
    grid->setEnabled(true);
    // A hidden grid cannot take the focus, so DBNavigator2 takes it instead when it can.
    if (grid->isVisible())
        grid->setFocus(Qt::OtherFocusReason);
    else
        GuardedFocus(form_.order.DBNavigator2);
}

void SearchPanels::FocusItemQuantity() {
    FocusItemsGrid();
    SelectItemsColumn(form_, kItemQuantity);
}

void SearchPanels::ShowComponentOptionsPanel() {
    PainelOpcoesDeComponentes->ShowOptions();
}

void SearchPanels::HideComponentOptionsPanel() {
    // Hidden first, with the focus kept away, and only then are its options put away.
    HideKeepingFocusAway(PainelOpcoesDeComponentes);
    PainelOpcoesDeComponentes->HideOptions();
}

bool SearchPanels::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    QFrame* orderPanel = form_.order.PainelPedidos;
    // Only a double click where no child lies under the pointer runs the order's double-click
    // action, and the event is consumed.
    if (watched == orderPanel && type == QEvent::MouseButtonDblClick &&
        orderPanel->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
        PainelPedidosDblClick(*orderPanel, *DM2, CurrentOrderType());
        return true;
    }
    // Shown or hidden by the program, not with the whole window.
    if (event->spontaneous() || (type != QEvent::Show && type != QEvent::Hide))
        return QObject::eventFilter(watched, event);
    // Only Show and Hide events the program sends get this far.
    if (auto* search = qobject_cast<OrderSearchPanel3*>(watched)) {
        // "< Esc> Abandonar / Voltar" is the Esc button while the search shows.
        if (type == QEvent::Show && form_.CancelButton() != search->BitBtn39) {
            // The earlier Esc button is kept only on the Show that first makes BitBtn39 the Esc
            // button, so a second Show cannot store BitBtn39 as its own predecessor.
            cancelBeforeSearch_ = form_.CancelButton();
            form_.SetCancelButton(search->BitBtn39);
        } else if (type == QEvent::Hide && form_.CancelButton() == search->BitBtn39) {
            form_.SetCancelButton(cancelBeforeSearch_);
        }
    } else if (watched == form_.stock.Painel_Estoque && type == QEvent::Show) {
        form_.stock.Painel_Estoque->ShowProduct();
    }
    // Show and Hide are never consumed, so the panels still receive them.
    return QObject::eventFilter(watched, event);
}

SearchPanels* ConnectSearchPanels(TForm1& form) {
    // The window owns it through the QObject parent the constructor sets.
    return new SearchPanels(form);
}

}  // namespace velkoran
