#pragma once

#include "tests/integration/data_rules/rules_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form3/tform3.h"

#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <memory>

namespace velkoran::testing {

// The modules on fresh databases with the health units of the tests, two agreements with their
// class discounts, three products, and one work-area order of station 01 ("01.5") with three
// items; the dialog made over them, its inputs held by the test.
//
// Health units (TIPO 5): "POSTO VILA NOVA" (agreement of a company), "POSTO VILA NOVA II",
// two "UBS CENTRO" with different telephones, "UBS PARTICULAR" (private agreement), "UBS SEM
// CONVENIO" (agreement that is not registered). "POSTO VILA REAL" is a client, not a unit.
class HealthUnitTest : public RulesTest {
  protected:
    HealthUnitTest();
    ~HealthUnitTest() override;

    void SetUp() override;

    // The order's column as the dataset holds it now.
    QString Order(const char* column) const;
    // Sets the order's name (and telephone) as if typed and posted before the dialog opens.
    void SetOrderName(const QString& name, const QString& phone = {});
    // The work-area item of a product, read from the interface database.
    double StoredItem(const char* column, const QString& product);
    // Moves the list to the unit with this telephone.
    void GoToUnit(const QString& phone);
    bool ListShowing() const { return !form_->PainelCliProcura->isHidden(); }
    QStringList ListedNames() const;

    std::unique_ptr<TForm3> form_;
};

}  // namespace velkoran::testing
