#pragma once

#include <QSet>
#include <QString>

namespace velkoran {

// What the work-area order rules keep between events, shared with the order screen.
struct WorkAreaState {
    // Recorded by the guards before a new order and acted on once the row is started.
    bool OpenOrderRefusal = false;
    bool UnprintedRefusal = false;
    // The unprinted order the warning on leaving it concerns.
    QString WarnedStation;
    int WarnedOrder = 0;
    // A new order is being started: set by its guards, taken by the scroll the insert makes
    // right after them, so that an insert abandoned at any later step cannot leave it set.
    bool Inserting = false;
    // "&Abrir Pedido" is starting an order: the only start of a row of the work area's orders
    // through the dataset. Any other insert (a field typed into on an empty screen, an edit of
    // an order no longer there) is refused before a row is begun.
    bool OpeningOrder = false;
    // Closed orders turned into cancellations whose stock the clerk agreed to put back
    // ("station.number"): the stock goes back with the close that writes the cancellation
    // into the central database, in its transaction, and not before.
    QSet<QString> StockToPutBack;
    // The line number (ORDEM) of the next item.
    int NextItemLine = 0;
    // The seller found for the login, remembered for the next order (30 characters).
    QString RememberedSeller;
    // The station's cashier, which new orders take while it is on duty (15 characters).
    QString StationCashier;
    // The order holds changes not yet printed or closed.
    bool OrderChanged = false;
    // The order's header fields were touched since the last post of the order.
    bool HeaderChanged = false;
    // The screen background and the colour of orders (CONFIG).
    int ScreenBackground = 0;
    int OrderColour = 0;
};

WorkAreaState& WorkArea();

}  // namespace velkoran
