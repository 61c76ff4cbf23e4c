#include "data/rules/order_type_change.h"

#include "data/modules/tdm2.h"
#include "data/rules/edit_lock.h"
#include "data/rules/new_order.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_state.h"
#include "data/settings/site_settings.h"
#include "framework/columns.h"
#include "platform/clock.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

constexpr int kTypePrefix = 5;

void EditIfBrowsing(TClientDataSet& dataSet) {
    if (dataSet.State() == TDataSetState::dsBrowse)
        dataSet.Edit();
}

void PostIfEditing(TClientDataSet& dataSet) {
    if (dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert)
        dataSet.Post();
}

// The current item back in edit. On an order without items that would make a new, blank item,
// which a locked order may not take before the supervisor's code.
void EditCurrentItem(TDM2& dm2, bool locked) {
    if (locked && dm2.ITENS.IsEmpty())
        return;
    dm2.ITENS.Edit();
}

// The type written to the order and sent to the server; the order stays in edit.
void StoreType(TClientDataSet& orders, const QString& type) {
    EditIfBrowsing(orders);
    Column(orders, "TIPOPEDIDO").SetAsString(type);
    orders.Post();
    orders.Edit();
}

// The order and its items go to the server as they stand, the order with the chosen type.
void ApplyOrderAndItems(TDM2& dm2, const QString& type) {
    // The lock is the one of the type the order held: a type that is refused afterwards does
    // not open the order meanwhile.
    const bool locked = OrderEditLocked(dm2.PEDIDOS);
    for (TClientDataSet* dataSet : {&dm2.PEDIDOS, &dm2.ITENS}) {
        IgnoringErrors([&] {
            if (dataSet == &dm2.PEDIDOS) {
                EditIfBrowsing(*dataSet);
                Column(*dataSet, "TIPOPEDIDO").SetAsString(type);
            }
            PostIfEditing(*dataSet);
            dataSet->ApplyUpdates(0);
            dataSet->Refresh();
        });
    }
    IgnoringErrors([&] { dm2.PEDIDOS.Edit(); });
    IgnoringErrors([&] { EditCurrentItem(dm2, locked); });
    WorkArea().HeaderChanged = true;
}

void RestampDates(TClientDataSet& orders) {
    const QDate today = Today();
    EditIfBrowsing(orders);
    Column(orders, "DATAPEDIDO").SetAsDateTime(QDateTime(today, QTime(0, 0)));
    Column(orders, "HORAPEDIDO").SetAsDateTime(Now());
    Column(orders, "DATAENTREGA")
        .SetAsDateTime(QDateTime(today.addDays(Settings().DeliveryDaysMonToThu.Number.value_or(0)),
                                 QTime(0, 0)));
    const QString cashier = WorkArea().StationCashier;
    Column(orders, "CAIXA").SetAsString(cashier);
    Column(orders, "CAIXAQ").SetAsString(cashier);
    if (!Column(orders, "DATAPAGAMENTO").IsNull())
        Column(orders, "DATAPAGAMENTO").SetAsDateTime(QDateTime(today, QTime(0, 0)));
}

// A confirmed order has a pre-sale document or a flags field of just "1", or has been
// closed: a closed order's stock has left its batches, and as a quote, which moves no stock and
// is cancelled without a reversal, it would keep that stock for good.
bool Confirmed(const TClientDataSet& orders) {
    return Column(orders, "NPED").AsInteger() > 0 ||
           Column(orders, "VETF").AsString().left(4) == QLatin1String("1") || OrderClosed(orders);
}

}  // namespace

void OrderTypeChange::Enter(const QString& text) {
    previousType_ = text;
    previous_ = text.left(kTypePrefix);
}

void OrderTypeChange::Exit(TDM2& dm2, const QString& text) const {
    if (text.left(kTypePrefix) == previous_)
        return;
    IgnoringErrors([&] { dm2.ITENS.Post(); });
    IgnoringErrors([&] { EditCurrentItem(dm2, OrderEditLocked(dm2.PEDIDOS)); });
}

OrderTypeCombo OrderTypeChange::Undo(TDM2& dm2, const OrderTypeCombo& combo) const {
    StoreType(dm2.PEDIDOS, previousType_);
    return {combo.Items, previousType_};
}

OrderTypeChangeResult OrderTypeChange::Change(TDM2& dm2, const OrderTypeCombo& combo) {
    TClientDataSet& orders = dm2.PEDIDOS;
    // The change starts from the type the order holds, not from what the combo showed when it
    // was entered: the clerk may have moved to another order since.
    Enter(Column(orders, "TIPOPEDIDO").AsString());
    OrderTypeCombo shown = combo;
    ApplyOrderAndItems(dm2, combo.Text);

    const bool cancelling = combo.Text.startsWith(QLatin1String("Cance"));
    if (cancelling) {
        if (Settings().FiscalPrinterChoice == QLatin1String("Utiliza ECF Brondessa") &&
            !Column(orders, "NCF").AsString().isEmpty())
            return {Undo(dm2, combo)};
        if (MessageDlg(QStringLiteral("Tem certeza que deseja cancelar este pedido?"),
                       MsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
            return {Undo(dm2, combo)};
        shown = {{QStringLiteral("Cancel")}, QStringLiteral("Cancel")};
    }

    if (Settings().UpdateDatesOnTypeChange)
        RestampDates(orders);

    if (previous_ == QLatin1String("Pedid") && combo.Text.startsWith(QStringLiteral("Orçam")) &&
        Confirmed(orders)) {
        StoreType(orders, QStringLiteral("Pedido"));
        shown.Text = QStringLiteral("Pedido");
        ShowMessage(
            QStringLiteral("Este pedido já foi confirmado. Se preferir pode Cancelar o "
                           "pedido."));
    }

    if ((previous_ == QLatin1String("Pedid") || previous_ == QLatin1String("Repos")) &&
        cancelling && OrderClosed(orders) &&
        MessageDlg(QStringLiteral("Posso fazer o estorno do estoque?"), MsgDlgType::mtConfirmation,
                   mbYes | mbNo) == mrYes)
        WorkArea().StockToPutBack.insert(Column(orders, "ESTACAO").AsString() + QLatin1Char('.') +
                                         Column(orders, "NPEDIDO").AsString());

    PostIfEditing(orders);
    orders.Edit();
    return {shown, true};
}

}  // namespace velkoran
