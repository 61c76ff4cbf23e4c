#pragma once

#include <QString>

namespace velkoran {

// The name of a component of the FAO formula for the potencies and scale chosen: a stored
// name ending in "6lm" (sequence 1) loses its last 4 characters for potency 1 and the scale
// in lower case; one ending in "3lm" (sequence 2) its last 3 for potency 2 and the scale;
// any other name stays as stored.
QString CompleteComponentName(const QString& stored, const QString& potency1,
                              const QString& potency2, const QString& scale);

// The product code of the ready-made component with exactly this name (COMPONEN of the
// central database); empty when there is none. The name is bound, never written into the
// statement.
QString ComponentCodeByName(const QString& name);

// Appends one item of the current work-area order (DM2.ITENS) per component of the formula
// open in DM.Formulas, in ORDEM order, named for the potencies and scale. A component without
// a product is reported and left out; false when any was.
//
// The items, with the order's own row when the order was still being started, go to the work
// area in one transaction: a database failure on the way leaves the work area as it was before
// the import, the order and its items read again from it, and raises on.
bool ImportFormulaComponents(const QString& potency1, const QString& potency2,
                             const QString& scale);

}  // namespace velkoran
