/*
 * Ties the main window to the order entry rules through two shared hook tables:
 * OrderEntryListeners and TheOrderControls. The constructor fills both tables with lambdas that
 * capture this, and the destructor empties them. The data side calls those hooks to ask what the
 * clerk is doing and to have the window show the current order's heading, state, fields and
 * stock-reversal panel.
 */
#include "ui/form1/order_screen_view.h"

#include "data/modules/tdm2.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/shown_order.h"
#include "ui/form1/delivery_choice.h"
#include "ui/form1/open_order.h"
#include "ui/form1/order_state.h"
#include "ui/form1/order_type_combo.h"
#include "ui/form1/search_panels.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"
#include "ui/order_controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include <utility>

namespace velkoran {

// Each hook captures this. The view must therefore outlive every call the data side makes through
// the tables.
OrderScreenView::OrderScreenView(TForm1& form) : form_(form) {
    OrderEntryEvents& events = OrderEntryListeners();
    events.Activity = [this] { return Activity(); };
    events.OrderRowReached = [this](const OrderHeading& heading) { ShowHeading(heading); };
    // After scrolling to another order, the focus goes to "Pes&quisar Pedidos".
    events.OrderRowScrolled = [this] {
        ShowOrderWithFields();
        GuardedFocus(form_.buttons.BitBtn7);
    };
    events.OrdersOpened = [this] { ShowOrderWithFields(); };
    events.OrderRowDeleted = [this] { ShowOrderState(form_); };
    events.OrderItemsDeleted = [this] { form_.order.DBGridItens->viewport()->update(); };
    events.NewOrderReady = [this] {
        form_.EnableOrderButtons();
        form_.EnableOrderFields();
    };
    events.NewItemNeedsProduct = [this] { OpenProductEntry(form_); };
    events.StockReversal = [this](bool running) { ShowReversal(running); };

    OrderControls& controls = TheOrderControls();
    controls.EnableOrderButtons = [this] { form_.EnableOrderButtons(); };
    controls.EnableOrderFields = [this] { form_.EnableOrderFields(); };
    controls.ShowOrderState = [this] { ShowOrderState(form_); };
}

OrderScreenView::~OrderScreenView() {
    // Emptying both tables leaves no hook pointing at the destroyed view.
    OrderEntryListeners() = {};
    TheOrderControls() = {};
}

ClerkActivity OrderScreenView::Activity() const {
    ClerkActivity clerk;
    clerk.EnteringOrders = form_.order.PainelPedidos->isVisible();
    clerk.SearchingOrders = form_.search.Showing();
    clerk.ChoosingItem = form_.searchPanels->Busy();
    // Stock counts as being viewed only while the items grid has the focus and the stock panel is
    // visible.
    clerk.ViewingStock =
        form_.order.DBGridItens->hasFocus() && form_.stock.Painel_Estoque->isVisible();
    // The health-unit dialog may not exist yet, so a null Form3 reads as false.
    clerk.HealthUnitFromList = Form3 != nullptr && Form3->Values.ChosenFromList;
    // A refusal answers for the one item being added: the first question after it takes it,
    // so no later item (the half of a split, an item a restored order brings) meets it.
    clerk.ProductRefused = std::exchange(form_.productEntry.Refused, false);
    clerk.Attendant = form_.order.DBEdit18->currentText();
    return clerk;
}

void OrderScreenView::ShowHeading(const OrderHeading& heading) {
    if (form_.delivery != nullptr)
        form_.delivery->ShowPlace(heading.DeliveryAtHealthUnit);
    if (!heading.TypeChoices.isEmpty()) {
        QComboBox& combo = *form_.order.DBComboBox5;
        // The blocker keeps the clear and refill from emitting the combo's change signals.
        // ShowOrderType then sets the shown entry.
        const QSignalBlocker blocker(&combo);
        combo.clear();
        combo.addItems(heading.TypeChoices);
        ShowOrderType(combo);
    }
    form_.order.LabelNumPedido->setText(heading.Number);
    // An empty number hides both the number and its "Pedido:" caption.
    form_.order.LabelNumPedido->setVisible(!heading.Number.isEmpty());
    form_.order.Label23->setVisible(!heading.Number.isEmpty());
}

void OrderScreenView::ShowReversal(bool running) {
    QFrame* panel = form_.reversalWait.PainelFazendoEstorno;
    if (!running) {
        panel->hide();
        return;
    }
    panel->setGeometry(152, 152, 465, 105);
    panel->show();
    panel->raise();
    // repaint draws the panel at once, not on a later pass of the event loop, so it is visible
    // while the reversal runs.
    panel->repaint();
}

void OrderScreenView::ShowOrderWithFields() {
    ShowOrderState(form_);
    // The fields open only when OrderEditable allows changes to the current order row.
    if (OrderEditable(DM2->PEDIDOS))
        form_.EnableOrderFields();
    else
        form_.DisableOrderFields();
}

}  // namespace velkoran
