#pragma once

#include <QString>

namespace velkoran {

class TForm1;

// The main window's show handler, run once at start-up: the trace file, the site's colours,
// the supervisor key, the small text files, the integer copies of settings, the default dates,
// the remembered logon, the login panel and the sellers list, in that order. An error stops
// it at the failing step; the login panel then stays hidden.
void FormShow(TForm1& form);

// Re-reads the remembered user: creates the folder "LOG" of the program folder when missing,
// then, for a remembered CurrentUserName, looks the user up in the users table and gives its
// access text (also kept in UserAccess), or empty for an unknown user or one without the
// right to re-enter at position 7.
QString OpenActivityLog();

}  // namespace velkoran
