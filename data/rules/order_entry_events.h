#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace velkoran {

// What the clerk is doing while the datasets' events run, as far as their rules care.
struct ClerkActivity {
    // Orders are being entered (the orders panel shows), not only looked at.
    bool EnteringOrders = false;
    // The clerk is searching earlier orders.
    bool SearchingOrders = false;
    // An item is already being chosen, in the items grid or the item search.
    bool ChoosingItem = false;
    // The product entry refused the item being added.
    bool ProductRefused = false;
    // The clerk is on the items and looks at their stock.
    bool ViewingStock = false;
    // A health unit was taken from the list of the health-unit dialog during this run.
    bool HealthUnitFromList = false;
    // Who attends the health units created now.
    QString Attendant;
};

// What an order the cursor of the work area comes to shows before its items are read.
struct OrderHeading {
    bool DeliveryAtHealthUnit = false;
    // The types the order may change to; empty leaves the choices as they were.
    QStringList TypeChoices;
    // "station.number", or empty while the order has no number.
    QString Number;
};

// What the rules of the order datasets' events report, and the one thing they ask: what the
// clerk is doing. Whoever shows the orders subscribes; with nobody subscribed nothing is
// shown and the clerk counts as doing nothing, so the modules work without a window.
struct OrderEntryEvents {
    std::function<ClerkActivity()> Activity;

    // The work area's orders (TDM2.PEDIDOS).
    // The cursor came to an order; its items are read right after.
    std::function<void(const OrderHeading&)> OrderRowReached;
    // ... and its items are read. Not for an empty work area.
    std::function<void()> OrderRowScrolled;
    // The orders were read. Not for an empty work area.
    std::function<void()> OrdersOpened;
    // An order is gone with its items; another is current. Not for an empty work area.
    std::function<void()> OrderRowDeleted;
    // The items of the order being deleted are gone.
    std::function<void()> OrderItemsDeleted;
    // A new order has its defaults and its number.
    std::function<void()> NewOrderReady;

    // The current order's items (TDM2.ITENS).
    // A new item row waits for its product.
    std::function<void()> NewItemNeedsProduct;
    // The stock of a deleted item is being put back (true), or that is over (false).
    std::function<void(bool running)> StockReversal;
};

// The one set of subscriptions; assigning {} ends them all.
OrderEntryEvents& OrderEntryListeners();

// What the clerk is doing now; nothing while nobody answers.
ClerkActivity CurrentClerkActivity();

// Tells the subscriber of one event, when there is one.
template <typename Event, typename... Args>
void Notify(const Event& event, Args&&... args) {
    if (event)
        event(std::forward<Args>(args)...);
}

}  // namespace velkoran
