#include "data/rules/work_area_orders.h"

#include "data/modules/edit_unlock.h"
#include "data/modules/tdm2.h"
#include "data/rules/cascade_delete.h"
#include "data/rules/new_order.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/previous_order_file.h"
#include "data/rules/shown_order.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_items.h"
#include "data/rules/work_area_state.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "framework/columns.h"
#include "platform/prompts.h"

#include <memory>
#include <utility>

namespace velkoran {

namespace {

// The system colour of button faces.
constexpr int kButtonFace = static_cast<int>(0xFF00000Fu);
// The remembered seller holds 30 characters.
constexpr qsizetype kRememberedSellerWidth = 30;

// The defaults of the station's next order and the colours follow the order posted.
void KeepDefaultsOf(TDM2& dm2, const TClientDataSet& orders) {
    WorkAreaState& state = WorkArea();
    TClientDataSet& defaults = dm2.Padrao;
    defaults.Open();
    if (defaults.IsEmpty())
        defaults.Append();
    else
        defaults.Edit();
    // Without a seller found for the login, the order's deliverer is remembered in its place
    // and becomes the receiver of the orders posted after it.
    if (!state.RememberedSeller.isEmpty()) {
        Column(defaults, "RECEBIDOPOR").SetAsString(state.RememberedSeller);
    } else {
        state.RememberedSeller =
            Column(orders, "ENTREGUEPOR").AsString().left(kRememberedSellerWidth);
        Column(defaults, "ENTREGUEPOR").SetValue(Column(orders, "ENTREGUEPOR").Value());
    }
    Column(defaults, "HORAENTREGA").SetValue(Column(orders, "HORAENTREGA").Value());
    defaults.Post();
    defaults.Close();

    TClientDataSet& config = dm2.Config;
    config.Open();
    const QString type = Column(orders, "TIPOPEDIDO").AsString();
    if (type == QStringLiteral("Orçam")) {
        state.ScreenBackground = kButtonFace;
    } else if (type == QLatin1String("Pedido")) {
        state.ScreenBackground = Column(config, "CORFUNDO").AsInteger();
        state.OrderColour = Column(config, "COR").AsInteger();
    } else {
        state.ScreenBackground = state.OrderColour;
    }
    config.Close();
}

void PEDIDOSAfterPost(TDM2& dm2, TClientDataSet& orders) {
    dm2.PEDIDOSAfterPost(orders);
    if (!WritePreviousOrder(orders)) {
        ShowMessage(
            QStringLiteral("Não foi possível salvar a Unidade de Saúde e o Profissional "
                           "de Saúde para o próximo pedido."));
    }
    WorkArea().OrderChanged = true;
    // Once a health unit has been taken from the dialog's list, the defaults, the colours and
    // the header flag are left as they are for the rest of the run.
    if (CurrentClerkActivity().HealthUnitFromList)
        return;
    if (Column(orders, "ESTACAO").AsString() == CurrentStation)
        KeepDefaultsOf(dm2, orders);
    WorkArea().HeaderChanged = false;
}

// The guards of a new order run their own checks: while a new row is being started the move
// away from the current order is no leaving of it, and a new row given up was never printable.
void PEDIDOSBeforeScroll(TDM2& dm2, TClientDataSet& orders) {
    WorkAreaState& state = WorkArea();
    const bool starting = std::exchange(state.Inserting, false);
    if (!starting) {
        state.UnprintedRefusal = false;
        if (orders.State() != TDataSetState::dsInsert && Settings().MandatoryRequisitionPrint &&
            !OrderClosed(orders) && OrderOrRestocking(orders) && !dm2.UnprintedWarningShown) {
            state.WarnedStation = Column(orders, "ESTACAO").AsString();
            state.WarnedOrder = Column(orders, "NPEDIDO").AsInteger();
            ShowMessage(QStringLiteral("ATENÇÃO: O pedido ") + state.WarnedStation +
                        QStringLiteral(".") + Column(orders, "NPEDIDO").AsString() +
                        QStringLiteral(" NÃO FOI IMPRESSO AINDA (3)."));
            state.UnprintedRefusal = true;
            dm2.UnprintedWarningShown = true;
        }
    }
    if (CurrentClerkActivity().EnteringOrders && OrderOrRestocking(orders))
        EndSupervisorUnlock();
}

void PEDIDOSAfterScroll(TDM2& dm2, TClientDataSet& orders) {
    OrderHeading heading;
    heading.DeliveryAtHealthUnit = Column(orders, "CODENTREGA").AsString() == QLatin1String("US");
    const QString type = Column(orders, "TIPOPEDIDO").AsString();
    if (type == QLatin1String("Pedido") || type == QStringLiteral("Orçam") ||
        type == QLatin1String("Repos")) {
        heading.TypeChoices = {QStringLiteral("Pedido"), QStringLiteral("Orçam"),
                               QStringLiteral("Cancel"), QStringLiteral("Repos"),
                               QStringLiteral("Remanej")};
    } else if (type == QLatin1String("Cancel")) {
        heading.TypeChoices = {QStringLiteral("Cancel")};
    }
    heading.Number = OrderNumberText(orders);
    Notify(OrderEntryListeners().OrderRowReached, heading);
    if (!heading.Number.isEmpty()) {
        dm2.ENTREGAR.Close();
        ReopenItems(dm2, QStringLiteral("order by ESTACAO,NPEDIDO,ORDEM"));
    }
    if (!orders.IsEmpty())
        Notify(OrderEntryListeners().OrderRowScrolled);
}

void PEDIDOSAfterOpen(TClientDataSet& orders) {
    if (!orders.IsEmpty())
        Notify(OrderEntryListeners().OrdersOpened);
}

void PEDIDOSAfterDelete(TDM2& dm2, CascadeDelete& cascade, TClientDataSet& orders) {
    // Undone, the order is back with its items and delivery; the items shown are its own.
    cascade.Finish(orders, -1, [&dm2, &orders] {
        if (!orders.IsEmpty())
            ReopenItems(dm2, QStringLiteral("order by ESTACAO,NPEDIDO,ORDEM"));
    });
    if (!orders.IsEmpty())
        Notify(OrderEntryListeners().OrderRowDeleted);
}

// A row left without a number by a cancelled start goes.
void PEDIDOSAfterCancel(TClientDataSet& orders) {
    if (!orders.IsEmpty() && Column(orders, "NPEDIDO").AsInteger() == 0)
        IgnoringErrors([&] { orders.Delete(); });
}

// The items and the delivery go with the order, in one transaction with the order's own
// delete.
void PEDIDOSBeforeDelete(TDM2& dm2, CascadeDelete& cascade, TClientDataSet& orders) {
    dm2.ITENS.Close();
    dm2.ENTREGAR.Close();
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), Column(orders, "ESTACAO").Value());
    key.SetValue(QStringLiteral("NPEDIDO"), Column(orders, "NPEDIDO").Value());
    cascade.Begin([&] {
        dm2.SQLConnection1.Execute(
            QStringLiteral("Delete from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
            key);
        dm2.SQLConnection1.Execute(
            QStringLiteral("Delete from ENTREGAR where ESTACAO = :ESTACAO and PEDIDO = :NPEDIDO"),
            key);
        dm2.ITENS.Open();
        dm2.ENTREGAR.Open();
    });
    Notify(OrderEntryListeners().OrderItemsDeleted);
}

}  // namespace

void BindWorkAreaOrderRules(TDM2& dm2) {
    WorkArea() = WorkAreaState{};
    WorkArea().ScreenBackground = Settings().ScreenBackgroundColour;
    TClientDataSet& orders = dm2.PEDIDOS;
    orders.BeforeInsert = [&dm2](TClientDataSet& ds) { NewOrderGuards(dm2, ds); };
    orders.AfterInsert = [&dm2](TClientDataSet& ds) { NewOrderDefaults(dm2, ds); };
    orders.AfterPost = [&dm2](TClientDataSet& ds) { PEDIDOSAfterPost(dm2, ds); };
    orders.AfterCancel = PEDIDOSAfterCancel;
    orders.BeforeScroll = [&dm2](TClientDataSet& ds) { PEDIDOSBeforeScroll(dm2, ds); };
    orders.AfterScroll = [&dm2](TClientDataSet& ds) { PEDIDOSAfterScroll(dm2, ds); };
    orders.AfterOpen = PEDIDOSAfterOpen;
    const auto cascade = std::make_shared<CascadeDelete>(dm2.SQLConnection1);
    orders.BeforeDelete = [&dm2, cascade](TClientDataSet& ds) {
        PEDIDOSBeforeDelete(dm2, *cascade, ds);
    };
    orders.AfterDelete = [&dm2, cascade](TClientDataSet& ds) {
        PEDIDOSAfterDelete(dm2, *cascade, ds);
    };
    BindWorkAreaItemRules(dm2);
}

}  // namespace velkoran
