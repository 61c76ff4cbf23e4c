#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velkoran {

class TDM;
class TDM2;

// What the close of the current order reports while it runs, in the order it happens.
// Whoever shows the close subscribes to what it shows; an empty member is not reported.
struct CloseOrderEvents {
    // The items of a "Pedido" are about to be checked against their batches: no short item
    // is known yet.
    std::function<void()> ShortItemsCleared;
    // Items whose batch no longer holds their quantity stop the close: the lines of the list
    // that names them, a heading first.
    std::function<void(const QStringList& lines)> ShortItemsFound;
    // Whether the clerk may still consult the stock of the items: not once the order's
    // pre-sale document went to the fiscal printer.
    std::function<void(bool allowed)> StockQueryAllowed;
    // The batches looked at for the items are let go: the review of their stock is over.
    std::function<void()> StockReviewEnded;
    // The order passed its checks: another order may be opened.
    std::function<void()> OpenOrderAvailable;
    // The copy into the central database starts, with the text that says which order ...
    std::function<void(const QString& text)> ClosingStarted;
    // ... goes through its steps ...
    std::function<void(const QString& step)> ClosingStep;
    // ... and is over: the order closed, or stayed open in the work area.
    std::function<void(bool closed)> ClosingEnded;
};

// The "&Fechar Pedido" button: the checks of the current work-area order, each stopping with
// its message, then the close into the central database (CloseOrderIntoCentral). Gives true
// when the order was closed. A refused or failed close leaves the work-area order as it was:
// open, editable, without the closed flag; only the refusal for an unprinted order posts the
// closed flag first, and leaves it. Answering No to the replacement question changes nothing.
// The site settings in force decide the patient period, the pre-sale document and whether an
// unprinted order may close. The items are taken as they stand in the work area: a quantity
// still being typed is stored, and checked against the smallest, before the close is asked for.
bool CloseCurrentOrder(TDM& dm, TDM2& dm2, const CloseOrderEvents& events);

}  // namespace velkoran
