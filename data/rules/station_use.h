#pragma once

#include <QString>

namespace velkoran {

class TDM;

// Which runs of the program hold a station. A run that takes a station keeps an attachment of
// its own to the central database (TDM.StationHold) for as long as it holds the station, and
// names the station on it (a context variable of the session). The engine forgets it when the
// attachment ends, however the run ends, killed too. So a station's in-use mark may be cleared
// by the last run that holds it, and only by that one.

// This run holds the station, over an attachment made with the parameters of the central
// connection (made again, and the station named again, should it drop). A hold taken before is
// given up first.
void HoldStation(TDM& dm, const QString& station);

// This run holds no station any more.
void ReleaseStationHold(TDM& dm);

// Another run holds the station; asked after this run gave up its hold. Raises EDatabaseError
// when the engine cannot tell.
bool StationHeldByAnotherRun(TDM& dm, const QString& station);
// The attachment of a run that holds the station, empty when none does; raises as above.
QString StationHolder(TDM& dm, const QString& station);

// The attachment of this run's hold, by which the in-use mark names the run that made it.
QString StationHoldAttachment(TDM& dm);

// The in-use mark was made by the run of the attachment named, which the engine no longer
// has, and no run holds the station: the run ended without freeing it (killed, a power cut).
// A mark that names no attachment cannot be checked and is no proof. Raises EDatabaseError
// when the engine cannot tell.
bool MarkLeftByEndedRun(TDM& dm, const QString& station, const QString& markingAttachment);

}  // namespace velkoran
