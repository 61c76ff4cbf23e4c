/*
 * Holds the fixed lists the prescriber combos offer. Each list is built once, in a function-local
 * static on the first call, and is handed out by reference, so every caller shares the same list.
 */
#include "data/rules/prescriber_choices.h"

namespace velkoran {

const QStringList& DialogCouncilChoices() {
    static const QStringList choices{"CRM", "CRMV", "CRO"};
    return choices;
}

const QStringList& OrderCouncilChoices() {
    static const QStringList choices{"CRM", "CRMV", "CRO", "RMS", "OUTROS"};
    return choices;
}

const QStringList& CouncilStateChoices() {
    static const QStringList choices{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                     "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                     "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return choices;
}

}  // namespace velkoran
