#pragma once

#include <QStringList>

namespace velkoran {

// The councils the registration panels of the prescriber dialogs offer.
const QStringList& DialogCouncilChoices();

// The councils the order screen's council combo offers.
const QStringList& OrderCouncilChoices();

// The 27 two-letter codes of the Brazilian states, in alphabetical order: the choices of every
// council-state combo.
const QStringList& CouncilStateChoices();

}  // namespace velkoran
