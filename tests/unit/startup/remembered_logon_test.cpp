/*
 * Checks when a remembered logon still stands. The logon lines give a user name, a login name, a
 * day/month/two-digit-year date and an hh:mm:ss time, and an optional last activity time replaces
 * the logon time. The logon must be of the current day and no older than the idle limit in
 * minutes. The fixture then runs CheckRememberedLogon on LOGON.LLF and ULTATIV.LLF in an Interfac
 * folder under a temporary program folder, with a fixed clock: stale files are deleted, a recent
 * pair is kept, and the user and login names are filled in every case.
 */
#include "app/startup/remembered_logon.h"

#include "data/session/login_values.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"
#include "tests/support/settings_change.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

namespace velkoran {
namespace {

// Builds an instant on the given day of one fixed month and year; a time not in hh:mm:ss form
// gives an invalid time.
QDateTime at(int day, const char* time) {
    return QDateTime(QDate(2026, 12, day), QTime::fromString(QLatin1String(time), "hh:mm:ss"));
}

// The lines in file order: user name, login name, date, time.
QStringList logon(const char* date, const char* time) {
    return {"BLBDAL", "ANA", QLatin1String(date), QLatin1String(time)};
}

TEST(RememberedLogonStands, DateActivityAndIdleLimit) {
    struct Case {
        const char* name;
        QStringList logonLines;
        std::optional<QString> activity;
        QDateTime now;
        int minutes;
        bool stands;
    };
    // The limit is inclusive: at 10:00:00 with 5 minutes, 09:55:00 stands and 09:54:59 does not. A
    // given activity time wins even when it is older than the logon time. 00:01:00 at 00:03:00
    // stands although the limit reaches back into the day before.
    const Case cases[] = {
        {"made yesterday", logon("11/12/26", "23:59:00"), {}, at(12, "10:00:00"), 5, false},
        {"recent", logon("12/12/26", "09:58:00"), {}, at(12, "10:00:00"), 5, true},
        {"exactly at the limit", logon("12/12/26", "09:55:00"), {}, at(12, "10:00:00"), 5, true},
        {"one second past the limit",
         logon("12/12/26", "09:54:59"),
         {},
         at(12, "10:00:00"),
         5,
         false},
        {"the last activity replaces the logon time", logon("12/12/26", "08:00:00"),
         QStringLiteral("09:59:00"), at(12, "10:00:00"), 5, true},
        {"an old last activity", logon("12/12/26", "09:59:00"), QStringLiteral("08:00:00"),
         at(12, "10:00:00"), 5, false},
        {"90 minutes, within", logon("12/12/26", "08:45:00"), {}, at(12, "10:00:00"), 90, true},
        {"90 minutes, past", logon("12/12/26", "08:15:00"), {}, at(12, "10:00:00"), 90, false},
        {"a limit before midnight", logon("12/12/26", "00:01:00"), {}, at(12, "00:03:00"), 5, true},
        {"an unreadable date", logon("12-dez", "09:59:00"), {}, at(12, "10:00:00"), 5, false},
        {"an unreadable time", logon("12/12/26", "nove"), {}, at(12, "10:00:00"), 5, false},
        {"a file without its date and time", {"BLBDAL", "ANA"}, {}, at(12, "10:00:00"), 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same instant is installed as the clock and passed as now, so either source gives
        // c.now.
        const FixedClock clock(c.now);
        const ScopedClock installed(clock);
        EXPECT_EQ(RememberedLogonStands(c.logonLines, c.activity, c.now, c.minutes), c.stands);
    }
}

// SetUp points the program folder at the temporary directory and sets a 5-minute idle limit;
// TearDown clears both, so later tests do not inherit them.
class RememberedLogonFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        setProgramFolder(folder_.path() + '/');
        CurrentStation.clear();
        ChangeSettings([](SiteSettings& s) { s.AutoLogoffMinutes = 5; });
    }
    void TearDown() override {
        setProgramFolder({});
        UseSettings({});
    }

    QString file(const char* name) const { return folder_.filePath("Interfac/") + name; }
    void write(const char* name, const QStringList& lines) {
        QDir().mkpath(folder_.filePath("Interfac"));
        ASSERT_TRUE(writeLines(file(name), lines));
    }

    QTemporaryDir folder_;
    FixedClock clock_{at(12, "10:00:00")};
    // Declared after clock_, so it is destroyed first and never outlives the clock it installs.
    ScopedClock installed_{clock_};
};

TEST_F(RememberedLogonFiles, StaleFilesAreDeletedAndARecentOneStays) {
    struct Case {
        const char* name;
        QStringList logon;
        QStringList activity;
        bool stands;
    };
    // At the fixed 10:00:00, activity at 09:50:00 is ten minutes idle and past the 5-minute limit;
    // 09:58:00 is two minutes and stands.
    const Case cases[] = {
        {"of another day", logon("11/12/26", "09:59:00"), {"11/12/26", "09:59:00"}, false},
        {"past the idle limit", logon("12/12/26", "08:00:00"), {"12/12/26", "09:50:00"}, false},
        {"within the idle limit", logon("12/12/26", "08:00:00"), {"12/12/26", "09:58:00"}, true},
    };
    // Each case writes both files again, whether the previous case deleted or kept them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("LOGON.LLF", c.logon);
        write("ULTATIV.LLF", c.activity);
        EXPECT_EQ(CheckRememberedLogon(), c.stands);
        EXPECT_EQ(QFileInfo::exists(file("LOGON.LLF")), c.stands);
        EXPECT_EQ(QFileInfo::exists(file("ULTATIV.LLF")), c.stands);
        EXPECT_EQ(CurrentUserName, "BLBDAL");
        EXPECT_EQ(RememberedLoginName, "ANA");
    }
}

// Without LOGON.LLF the check fails and leaves ULTATIV.LLF in place.
TEST_F(RememberedLogonFiles, NoLogonFileLeavesTheActivityFileAlone) {
    write("ULTATIV.LLF", {"12/12/26", "09:58:00"});
    EXPECT_FALSE(CheckRememberedLogon());
    EXPECT_TRUE(QFileInfo::exists(file("ULTATIV.LLF")));
}

}  // namespace
}  // namespace velkoran
