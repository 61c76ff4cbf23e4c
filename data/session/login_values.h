#pragma once

#include <QString>

namespace velkoran {

// Who is logged in and where. All start empty; the login fills them and the start-up
// re-reads a remembered user into them.
extern QString UpperLoginName;       // the typed name in upper case, at most 100 characters
extern QString LoginName;            // its first 30 characters; emptied at every activation
extern QString UserAccess;           // the user's access text, at most 50 characters
extern QString CurrentUserName;      // the seller name of the user's orders, at most 60
extern QString CurrentStation;       // the station of the work area, 2 characters
extern QString RememberedLoginName;  // the name remembered by "LOGON.LLF", at most 60

// The station's work folder: the program folder's "Interfac" + CurrentStation, with a
// trailing separator. Before a work area is taken it is "Interfac" itself.
QString WorkFolder();

// Rights are positions of the access text (from 1). A right is granted when the character at
// that position has the code of the login name's first character plus the position plus
// one, modulo 256, in Windows-1252. A position past the end of the text grants nothing.
bool AccessGranted(const QString& access, const QString& upperLoginName, int position);

}  // namespace velkoran
