#pragma once

#include <QString>

namespace velkoran {

// Writes "LOGON.LLF" (the scrambled name as the users table stores it, the typed name in upper
// case, the date "dd/mm/yy" and the time "hh:nn:ss") and then "ultativ.LLF" (date and time of
// the last activity) in the program folder, each created or replaced, each line dated when it
// is written. Raises the framework's exception when a file cannot be written.
void WriteLogonFiles(const QString& scrambledName, const QString& upperLoginName);

}  // namespace velkoran
