#pragma once

#include "platform/clock.h"
#include "tests/integration/data/module_fixture.h"
#include "tests/integration/data_rules/rules_screen.h"
#include "tests/support/settings_change.h"

#include <QTemporaryDir>

namespace velkoran::testing {

// The modules on fresh databases with a fixed clock (Wednesday 10 June 2026, 09:30), a program
// folder that is also the share root, the station "01" with its work folder on the share, MARIA
// logged in, and the settings of an empty file but the server "servidor" and the share
// "velkoran".
class RulesTest : public ModuleTest {
  protected:
    RulesTest();
    ~RulesTest() override;

    // Empties the tables in every database that holds them, then inserts the rows; the
    // modules stay as they are, so close what shows the tables first.
    void Reseed(const std::vector<const char*>& tables, const std::vector<schema::SeedRow>& rows);
    // The work area's orders of the station, opened.
    void OpenWorkAreaOrders();
    // Contents of a file in the program folder, or of the station's work folder.
    QString ProgramPath(const QString& name) const;
    QString WorkFolderPath(const QString& name) const;

    QTemporaryDir program_;
    FixedClock clock_{QDateTime(QDate(2026, 6, 10), QTime(9, 30))};
    ScopedClock scopedClock_{clock_};
    RulesScreen rulesScreen_;
};

// The stock movement a close of order 01.7 left for one dipyrone batch, counted against the
// forecast balance and, when usedCurrent, against the current one too.
schema::SeedRow ClosingMovement(int code, const char* batch, double quantity, bool usedCurrent);

}  // namespace velkoran::testing
