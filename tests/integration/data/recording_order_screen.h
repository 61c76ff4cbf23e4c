#pragma once

#include "data/modules/tdm2.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/shown_order.h"

#include <QStringList>

namespace velkoran::testing {

// The screen of the orders for tests: follows the events of the order datasets while it
// lives and records, in order, what the screen does on each. The clerk does nothing unless a
// test says otherwise.
class RecordingOrderScreen {
  public:
    RecordingOrderScreen() { Subscribe(); }
    virtual ~RecordingOrderScreen() { OrderEntryListeners() = {}; }
    RecordingOrderScreen(const RecordingOrderScreen&) = delete;
    RecordingOrderScreen& operator=(const RecordingOrderScreen&) = delete;

    QStringList calls;

  protected:
    // Made the subscriber again, in place of any other.
    void Subscribe() {
        OrderEntryEvents& events = OrderEntryListeners();
        events.Activity = [this] { return Activity(); };
        events.OrderRowReached = [this](const OrderHeading& heading) {
            calls << QStringLiteral("ShowDeliveryPlace(%1)").arg(heading.DeliveryAtHealthUnit);
            if (!heading.TypeChoices.isEmpty())
                calls
                    << QStringLiteral("SetOrderTypeChoices(%1)").arg(heading.TypeChoices.join(','));
            calls << QStringLiteral("ShowOrderNumber(%1)").arg(heading.Number);
        };
        events.OrderRowScrolled = [this] { ShowOrderWithFields(); };
        events.OrdersOpened = [this] { ShowOrderWithFields(); };
        events.OrderRowDeleted = [this] { ShowOrderState(); };
        events.OrderItemsDeleted = [this] { calls << QStringLiteral("RepaintItems"); };
        events.NewOrderReady = [this] {
            calls << QStringLiteral("EnableOrderButtons") << QStringLiteral("EnableOrderFields");
        };
        events.NewItemNeedsProduct = [this] { calls << QStringLiteral("OpenProductEntry"); };
        events.StockReversal = [this](bool running) {
            calls << QStringLiteral("ShowReversalPanel(%1)").arg(running);
        };
    }
    virtual ClerkActivity Activity() const { return {}; }
    virtual void ShowOrderState() { calls << QStringLiteral("ShowOrderState"); }

  private:
    // The order's state, then its fields enabled or disabled as the order allows.
    void ShowOrderWithFields() {
        ShowOrderState();
        calls << (OrderEditable(DM2->PEDIDOS) ? QStringLiteral("EnableOrderFields")
                                              : QStringLiteral("DisableOrderFields"));
    }
};

}  // namespace velkoran::testing
