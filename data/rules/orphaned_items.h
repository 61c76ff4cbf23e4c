#pragma once

#include <QStringList>

namespace velkoran {

class TDM2;

// Gives back their order to the items and deliveries of the station's work area that have
// none, left there by a program that ended between saving an order's items and saving the
// order itself. Each such number gets an order row of the current user with the work area's
// defaults of a new order and the totals of its items, so that the clerk finds it among the
// open orders and no later order ever shows those items as its own. Gives "station.number" of
// each order so restored.
QStringList RestoreOrphanedItems(TDM2& dm2, const QString& station);

}  // namespace velkoran
