#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;

// What the health-unit dialog leaves for the order screen about the unit it copied.
struct HealthUnitValues {
    QString Address1;  // street
    QString Address2;  // postcode, complement, city and state
    double CreditLimit = 0;
    double CreditUsed = 0;
    QString AgreementType;  // TIPO of the unit's agreement
    // A unit was chosen from the list during this run (the order rules stop carrying the
    // seller and colours from then on).
    bool ChosenFromList = false;
};

// The second address line: postcode, the first 18 characters of the complement, the first 20
// of the city and the state, two blanks apart.
QString AddressLine2(const QString& postcode, const QString& complement, const QString& city,
                     const QString& state);

// The address lines of the current health unit of DM.CLIENTES, and its credit when asked.
void KeepUnitValues(const TClientDataSet& clients, HealthUnitValues& values, bool withCredit);

// DM.CLIENTES holds the health units whose upper-case name starts like the first five
// characters of the name, and stands on the one with this name and telephone when the name is
// not empty (staying where it is when there is none).
void ShowUnitsLike(const QString& name, const QString& phone);

// The distinct names among the health units registered with exactly this name: 1 when the
// name is registered, however many units carry it.
int CountUnitsNamed(const QString& name);

// DM.CLIENTES reopened on the health units with exactly this name.
void OpenUnitsNamed(const QString& name);

// DM.CLIENTES reopened on the health units whose name starts with the first five characters
// of the name or, when none does, on every health unit; then on the nearest name.
void OpenUnitListNear(const QString& name);

// DM.CLIENTES reopened on the health units whose telephone starts with the first four
// characters typed, standing on that exact number or else on the nearest.
void OpenUnitsByPhone(const QString& typed);

// Copies the current health unit of DM.CLIENTES into the work-area order, which must be in
// edit: name, telephone, client key, seller and document, and the agreement when asked.
void CopyUnitIntoOrder(const TClientDataSet& clients, TClientDataSet& order, bool withAgreement);

// Applies the order's agreement: its type, the payment form it gives and the class discount of
// each item of DM2.ITENS, then the totals; an order without an agreement leaves a credit or
// agreement payment for cash.
void ApplyAgreement(TClientDataSet& order, HealthUnitValues& values);

// The discount of the agreement for the product's family on one item (DM2.ITENS, current row),
// limited by the item's maximum.
void ApplyClassDiscount(TClientDataSet& item, const QString& agreement, const QString& family);

// The message for a taxpayer number that fails its check, empty when it passes. A number of
// neither length on the order's unit asks for the client register (opensRegister true); on a
// new unit it is only refused.
QString TaxpayerProblem(const QString& number, bool orderUnit, bool* opensRegister = nullptr);

// The command line that starts the client-register program with the unit's name and telephone,
// each as one quoted argument.
QString ClientRegisterCommandLine(const QString& program, const QString& name,
                                  const QString& phone);

}  // namespace velkoran
