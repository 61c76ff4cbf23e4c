/*
 * Writes the two small text files that record a login: the logon file with the scrambled and typed
 * names and the moment, then the last-activity file with the moment alone.
 */
#include "app/login/logon_files.h"

#include "app/startup/startup_files.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"

namespace velkoran {

namespace {

QString DateNow() {
    return FormatDateTime(QStringLiteral("dd/mm/yy"), Now());
}

QString TimeNow() {
    return FormatDateTime(QStringLiteral("hh:nn:ss"), Now());
}

}  // namespace

void WriteLogonFiles(const QString& scrambledName, const QString& upperLoginName) {
    QStringList logon{scrambledName, upperLoginName};
    // Date and time each read the clock on their own.
    logon << DateNow();
    logon << TimeNow();
    WriteTextFile(ProgramFile(QStringLiteral("LOGON.LLF")), logon);
    QStringList activity{DateNow()};
    activity << TimeNow();
    WriteTextFile(ProgramFile(QStringLiteral("ultativ.LLF")), activity);
}

}  // namespace velkoran
