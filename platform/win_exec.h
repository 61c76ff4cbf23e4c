#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

// Show-window states the system passes; the program started here always gets its own
// ordinary window, as nothing on this side can ask for a minimised one.
enum ShowWindow : int { SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2 };

// Splits a command line by the Windows rules: blanks and tabs divide arguments except inside
// double quotes; 2n backslashes before a quote give n backslashes and the quote delimits,
// 2n+1 give n backslashes and a literal quote; other backslashes are literal; "" inside
// quotes is a literal quote. The program name, the first item, ends at the first blank or
// at its closing quote and keeps its backslashes.
QStringList splitCommandLine(const QString& commandLine);

// Starts the program of the command line and returns at once, true when it started. The
// program is looked for as Windows does: a name without a folder first in the program
// folder and then on the PATH; an unquoted name with blanks is tried at each blank in turn;
// names are matched regardless of case. No shell takes part, the program runs in a session
// of its own and is reaped when it ends.
bool WinExec(const QString& commandLine, int showWindow);

}  // namespace velkoran
