#pragma once

#include "tests/e2e/random_clerk/clerk_action.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace velkoran {
class TForm1;
}

namespace velkoran::testing {

// A rule broken after a step: its name ("phantom order"), which a shrunk run must break too,
// and what broke it.
struct ClerkBreak {
    int step = 0;
    QString rule;
    QString detail;
};

// How a run of the clerk went: the first break of each rule, and each step as it went.
struct ClerkOutcome {
    std::vector<ClerkBreak> breaks;
    QStringList steps;
    int closes = 0;  // orders that reached the central database
    int checks = 0;  // rules checked, one rule after one step counting once
    const ClerkBreak* Find(const QString& rule) const;
};

// Does the actions on the order screen of the program started and logged in in this process,
// checking the rules in SQL after each. The run goes on past a broken rule, so that one fault
// hides no other.
ClerkOutcome RunClerk(TForm1& form, QDate today, const std::vector<ClerkAction>& actions);

}  // namespace velkoran::testing
