#include "ui/form1/order_screen_view.h"

#include "ui/form1/delivery_choice.h"
#include "ui/form1/open_order.h"
#include "ui/form1/order_state.h"
#include "ui/form1/order_type_combo.h"
#include "ui/form1/search_panels.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace velkoran {

OrderScreenView::OrderScreenView(TForm1& form, PreSaleLocksType preSaleLocksType)
    : form_(form), preSaleLocksType_(std::move(preSaleLocksType)) {}

bool OrderScreenView::OrderPanelShowing() const {
    return form_.order.PainelPedidos->isVisible();
}

bool OrderScreenView::OrderSearchShowing() const {
    return form_.search.PainelPesqPedido3->isVisible();
}

bool OrderScreenView::ItemEntryBusy() const {
    return form_.searchPanels->Busy();
}

bool OrderScreenView::StockListShowing() const {
    return form_.order.DBGridItens->hasFocus() && form_.stock.Painel_Estoque->isVisible();
}

bool OrderScreenView::HealthUnitChosenFromList() const {
    return Form3 != nullptr && Form3->Values.ChosenFromList;
}

void OrderScreenView::ShowOrderState() {
    velkoran::ShowOrderState(form_, preSaleLocksType_ && preSaleLocksType_());
}

void OrderScreenView::EnableOrderButtons() {
    form_.EnableOrderButtons();
}

void OrderScreenView::EnableOrderFields() {
    form_.EnableOrderFields();
}

void OrderScreenView::DisableOrderFields() {
    form_.DisableOrderFields();
}

void OrderScreenView::OpenProductEntry() {
    velkoran::OpenProductEntry(form_);
}

void OrderScreenView::SetOrderTypeChoices(const QStringList& types) {
    QComboBox& combo = *form_.order.DBComboBox5;
    const QSignalBlocker blocker(&combo);
    combo.clear();
    combo.addItems(types);
    ShowOrderType(combo);
}

void OrderScreenView::ShowOrderNumber(const QString& text) {
    form_.order.LabelNumPedido->setText(text);
    form_.order.LabelNumPedido->setVisible(!text.isEmpty());
    form_.order.Label23->setVisible(!text.isEmpty());
}

void OrderScreenView::FocusOrderSearchButton() {
    GuardedFocus(form_.buttons.BitBtn7);
}

void OrderScreenView::RepaintItems() {
    form_.order.DBGridItens->viewport()->update();
}

void OrderScreenView::ShowDeliveryPlace(bool atHealthUnit) {
    if (form_.delivery != nullptr)
        form_.delivery->ShowPlace(atHealthUnit);
}

}  // namespace velkoran
