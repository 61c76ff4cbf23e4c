/*
 * Decides at start-up whether a logon remembered in the work folder still counts.
 * CheckRememberedLogon reads the logon file and the activity file, copies the user and login names
 * into the shared session values, then hands the lines, the activity time, the current moment and
 * the idle limit to RememberedLogonStands. When the logon does not stand, both files are deleted.
 * RememberedLogonStands uses only its arguments, so it can be tried with any clock.
 */
#include "app/startup/remembered_logon.h"

#include "app/startup/screen_values.h"
#include "app/startup/startup_files.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/exceptions.h"
#include "platform/text_file.h"

#include <QFile>
#include <QFileInfo>

namespace velkoran {

namespace {

constexpr qsizetype kNameWidth = 60;
constexpr qsizetype kDateTimeWidth = 20;

// An index past the last line gives an empty string instead of failing.
QString lineAt(const QStringList& lines, qsizetype index, qsizetype width) {
    return lines.value(index).left(width);
}

}  // namespace

bool RememberedLogonStands(const QStringList& logonLines,
                           const std::optional<QString>& activityTime, const QDateTime& now,
                           int autoLogoffMinutes) {
    QDate date;
    QTime time;
    try {
        // The third line holds the logon date. A date other than today's ends the check before any
        // time is read.
        date = StrToDate(lineAt(logonLines, 2, kDateTimeWidth));
        if (date != now.date()) {
            return false;
        }
        // The activity time, when there is one, replaces the logon time from the fourth line, and
        // is joined to the logon's date.
        time = StrToTime(activityTime ? activityTime->left(kDateTimeWidth)
                                      : lineAt(logonLines, 3, kDateTimeWidth));
    } catch (const EConvertError&) {
        return false;
    }
    const QDateTime lastActivity(date, QTime(time.hour(), time.minute(), time.second()));
    // Both moments count whole seconds, as the times of the files do.
    const QTime clock = now.time();
    // Example: now is 10:30:45.700 and the limit is 30 minutes, so the limit is 10:00:45. An
    // activity at 10:00:00 does not stand, but with 31 minutes it would. addSecs crosses midnight:
    // at 00:10:00 the same limit gives 23:40:00 of the day before.
    const QDateTime limit =
        QDateTime(now.date(), QTime(clock.hour(), clock.minute(), clock.second()))
            .addSecs(-60 * static_cast<qint64>(autoLogoffMinutes));
    // An activity exactly at the limit still stands.
    return lastActivity >= limit;
}

bool CheckRememberedLogon() {
    const QString logonPath = WorkFolderFile(QStringLiteral("LOGON.LLF"));
    const QString activityPath = WorkFolderFile(QStringLiteral("ULTATIV.LLF"));
    if (!QFileInfo(logonPath).isFile()) {
        return false;
    }
    // An unreadable logon file counts as one with no lines.
    const QStringList logon = readAllLines(logonPath).value_or(QStringList());
    // The names are set before the check, so they keep these values even when the logon does not
    // stand.
    CurrentUserName = lineAt(logon, 0, kNameWidth);
    RememberedLoginName = lineAt(logon, 1, kNameWidth);
    std::optional<QString> activityTime;
    if (QFileInfo(activityPath).isFile()) {
        // An activity file with fewer than two lines gives an empty time, which is used in place
        // of the logon time rather than falling back to it.
        activityTime = readAllLines(activityPath).value_or(QStringList()).value(1);
    }
    if (RememberedLogonStands(logon, activityTime, Now(), Settings().AutoLogoffMinutes)) {
        return true;
    }
    // The results of the removals are not checked.
    QFile::remove(logonPath);
    QFile::remove(activityPath);
    return false;
}

}  // namespace velkoran
