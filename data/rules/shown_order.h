#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;
class TDM2;

// "station.number" of the current order, or empty while it has no number.
QString OrderNumberText(const TClientDataSet& orders);

// The screen starts to show the current order: its changes count as seen. True when the
// cursor went back instead to the unprinted order the clerk was refused to leave; the show of
// that order follows from its own scroll.
bool BeginOrderShow(TDM2& dm2);

// An imported order is read only.
bool OrderEditable(const TClientDataSet& orders);

// A pre-sold order keeps its type while a fiscal printer with pre-sale documents is in use.
bool OrderTypeLocked(const TClientDataSet& orders);

// The search of earlier orders found items of the order it shows.
bool SearchFoundItems();

// The open orders of the work area, the one being entered included before its first post.
int OpenOrderCount(const TClientDataSet& orders);

// The order shown waits in edit for the clerk's changes. An empty work area is left alone:
// an edit there would start an order of its own.
void HoldShownOrderInEdit(TClientDataSet& orders);

}  // namespace velkoran
