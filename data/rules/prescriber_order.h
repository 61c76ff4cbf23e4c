#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

class CouncilChoices;
class TClientDataSet;

// One prescriber as a row of MEDICOS holds it.
struct Prescriber {
    QString crm;
    QString name;
    QString council;
    QString state;

    bool HasCouncilAndState() const { return !council.isEmpty() && !state.isEmpty(); }
};

// The current row of MEDICOS.
Prescriber CurrentPrescriber(const TClientDataSet& medicos);

// Posts the order when it is being edited and puts it in edit state again.
void PostAndEdit(TClientDataSet& order);

// An order is open to take a prescriber (the work-area orders have a current row).
bool OrderOpen(const TClientDataSet& order);

// Makes the prescriber the order's (CRM, Medico, ConselhoProfissional, UFConselho), posted and
// in edit state again. A council or state the row lacks is taken from what the clerk picked
// for this prescriber on this order, or else cleared: it is never left from the prescriber the
// order held before.
void WritePrescriber(TClientDataSet& order, const Prescriber& prescriber,
                     const CouncilChoices& choices);

// Clears the given columns of the order, posted and in edit state again.
void ClearOrderColumns(TClientDataSet& order, const QStringList& columns);

}  // namespace velkoran
