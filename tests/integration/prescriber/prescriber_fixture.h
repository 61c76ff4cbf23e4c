#pragma once

#include "tests/integration/data_rules/rules_fixture.h"
#include "ui/prescriber/prescriber_lookup.h"
#include "ui/prescriber/prescriber_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>

namespace velkoran {
class TPrescriberDialog;
}

namespace velkoran::testing {

// The register of prescribers, the work-area order 01.5 (current) that came with the previous
// order's prescriber (123456, DR. CARLOS ALBERTO LIMA, CRM/SP), the paid order 01.6, and the
// order screen's four prescriber editors on a window of their own, showing 01.5's prescriber.
//
// Registers: 123456 unique; 5432 and 54321 share their first four digits; 77777 stands for two
// names; 99999 is one prescriber under two specialities; 88888 has no council or state; the
// name DR. MARCOS NUNES stands under 11111 and 22222.
class PrescriberTest : public RulesTest {
  protected:
    PrescriberTest();
    void SetUp() override;

    // The lookups' dialog opener: records what opened and where MEDICOS stood, then runs the
    // real dialog, shown but not modal, through `onDialog` when the test set it.
    void Opened(PrescriberDialogKind kind);
    PrescriberLookup Lookup();
    // The clerk's typing in the registration and name editors, which reaches the order.
    void TypeCrm(const QString& text);
    void TypeName(const QString& text);
    // The clerk picks a value in the order screen's council or state combo and leaves it.
    void ChooseInCombo(QComboBox* combo, const QString& text);

    // MEDICO, CRM, CONSELHOPROFISSIONAL and UFCONSELHO of the order, as the work-area orders
    // hold it and as the interface database stores it.
    QStringList Order() const;
    QStringList StoredOrder();
    // CONSELHOPROFISSIONAL and UFCONSELHO of a register row in the central database.
    QStringList StoredCouncil(const QString& crm);
    int Registered(const QString& crm);

    QApplication& application_;
    QWidget window_;
    PrescriberScreen screen_;
    std::vector<PrescriberDialogKind> opened_;
    QString openedOn_;  // MEDICOS.NOME when the dialog opened
    std::function<void(TPrescriberDialog&)> onDialog_;
};

}  // namespace velkoran::testing
