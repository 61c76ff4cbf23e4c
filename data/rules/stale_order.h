#pragma once

#include <QString>

namespace velkoran {

class TDM2;

// Copies of the program at one station share its work area: another run may close or change
// the order this run shows after this run read it. The order shown and its items must be what
// the work area holds before anything is written from them; otherwise the clerk is told, this
// run's copy is read again, and false comes back.
bool OrderShownAsStored(TDM2& dm2, const QString& station, const QString& number);

}  // namespace velkoran
