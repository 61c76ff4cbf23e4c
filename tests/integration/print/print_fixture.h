#pragma once

#include "tests/integration/data_rules/rules_fixture.h"
#include "ui/print/print_inputs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkoran::testing {

// The modules on fresh databases with one work-area order of station 01 ("01.5") and its
// items, the printout's identification and the order's health unit; the print program's
// stand-in in the program folder; a folder of fake printer commands first on the PATH, with
// no default printer until a test installs one.
class PrintTest : public RulesTest {
  protected:
    PrintTest();
    ~PrintTest() override;

    void SetUp() override;

    // Makes lpstat name a default printer, and lp record its arguments to "lp.args" in the
    // program folder and wait until a file "release" appears there.
    void InstallBlockingPrinter();
    // The lines the stand-in logged, waiting up to ten seconds for `count` of them.
    QStringList WaitForJobs(int count = 1) const;
    // Waits up to ten seconds for a file of the program folder.
    bool WaitForFile(const QString& name) const;
    QByteArray ReadProgramFile(const QString& name) const;
    // The order's VETF as the interface database holds it.
    QString StoredFlags();

    QString bin_;
    QByteArray savedPath_;
};

}  // namespace velkoran::testing
