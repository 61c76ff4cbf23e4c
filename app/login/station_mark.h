#pragma once

#include <QString>

namespace velkoran {

class TDM;

// The station's in-use mark names the run that made it: "Em_Uso.txt" of the station's work
// folder holds the attachment of that run's hold. So a later login can tell a mark a killed
// run left behind from the mark of a run still at work, which the engine still holds.

// The station is marked in use only by a run that has ended. A mark that names no run (made
// by another program, or before runs named it) and an engine that cannot tell count as a
// mark of a live run.
bool StationMarkIsStale(TDM& dm, const QString& station);

// This run, which holds the station now, names itself on the mark.
void NameRunOnStationMark(TDM& dm);

// The mark of this run's station is handed to the run of that attachment, which goes on
// holding the station after this one ends.
void HandStationMarkTo(const QString& attachment);

}  // namespace velkoran
