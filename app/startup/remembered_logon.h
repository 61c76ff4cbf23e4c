#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkoran {

// A logon is remembered by "LOGON.LLF" (scrambled name, name, date "dd/mm/yy", time
// "hh:nn:ss") and "ULTATIV.LLF" (date and time of the last activity) in the work folder.

// Whether the remembered logon still stands: it was made today and its last activity (the
// logon's date with the activity time when there is one, else the logon time) is not older
// than the idle limit. The limit is a moment, so any number of minutes and a limit that
// falls before midnight compare correctly. A date or time that cannot be read means the
// files are damaged: the logon does not stand.
bool RememberedLogonStands(const QStringList& logonLines,
                           const std::optional<QString>& activityTime, const QDateTime& now,
                           int autoLogoffMinutes);

// Reads the remembered logon of the work folder, if any: CurrentUserName and
// RememberedLoginName take its first two lines. When it no longer stands both files are
// deleted (a file that cannot be deleted stays, without a message). True when a remembered
// logon stands.
bool CheckRememberedLogon();

}  // namespace velkoran
