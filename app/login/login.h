#pragma once

#include <QString>

namespace velkoran {

class TForm1;

// The login of the panel's "OK": the typed name and password are checked against the users
// table in scrambled form, the user must hold the right to this module (position 3 of the
// access text), the logon files are written and the user's work area is taken. A refused
// login leaves the panel up with the focus on the field to correct. Without a work area the
// main window closes, which ends the program; otherwise the window's caption names the user
// and the station, the order screen is prepared and Esc no longer closes the program.
void Login(TForm1& form);

// Takes the work area assigned to CurrentUserName in the stations table: sets CurrentStation,
// marks the station in use and gives the work area's name. The empty text means that no work
// area was taken (no station for the user, the user chose to leave a station in use, or the
// station names no work area); the user has then been told why.
QString SelectWorkArea();

// The main window's caption for the logged user at the station.
QString LoggedCaption(const QString& upperLoginName, const QString& station);

}  // namespace velkoran
