#pragma once

#include "tests/e2e/random_clerk/clerk_step.h"
#include "tests/e2e/random_clerk/clerk_tables.h"

#include <QStringList>
#include <map>
#include <set>

namespace velkoran::testing {

// What must hold after every action of the clerk, checked in SQL against what the clerk did.
// Each broken rule is told as "rule: detail"; the rule names what a shrunk run must break too.
class ClerkInvariants {
  public:
    // The tables as the run found them, before the first action.
    explicit ClerkInvariants(const ClerkTables& start);

    // The rules broken by the step that led from `before` to `now`; learns what the step did.
    QStringList Check(const ClerkTables& before, const ClerkTables& now, const ClerkStep& step);

    // The order the clerk last saw close, for searching it again; 7 before any.
    int LastClosed() const { return lastClosed_; }
    // How many times an order left the work area for the central database.
    int Closes() const { return closes_; }
    // How many rules were checked, one rule after one step counting once.
    int Checks() const { return checks_; }

  private:
    void CheckNumbers(const ClerkTables& before, const ClerkTables& now, const ClerkStep& step,
                      QStringList& broken);
    void CheckTypedValues(const ClerkTables& before, const ClerkTables& now, const ClerkStep& step,
                          QStringList& broken);
    void CheckClosedOrders(const ClerkTables& now, QStringList& broken);
    void CheckStock(const ClerkTables& now, QStringList& broken);
    void CheckLock(const ClerkTables& before, const ClerkTables& now, QStringList& broken);
    void CheckUnits(const ClerkTables& now, QStringList& broken);
    void CheckWorkAreaTotals(const ClerkTables& before, const ClerkTables& now,
                             const ClerkStep& step, QStringList& broken);
    void CheckClose(const ClerkTables& before, const ClerkTables& now, const ClerkStep& step,
                    QStringList& broken);
    // The central orders the run has written: new, or changed since the start.
    std::set<int> Touched(const ClerkTables& now) const;

    ClerkTables start_;
    std::set<int> opened_;  // numbers "&Abrir Pedido" handed out
    // "&Abrir Pedido" started an order that is not stored yet: its number may come.
    bool opening_ = false;
    std::set<int> unlocked_;                   // closed orders the supervisor's code opened
    std::map<int, QString> closedInWorkArea_;  // a closed order's content as it came back
    // The header texts typed into each order, until it closes.
    std::map<int, std::map<QString, QString>> typed_;
    // A quantity left half-typed in an item's cell, which the next post of that item stores:
    // the value an item may hold when the clerk's next entry there is refused or not a number.
    std::map<std::pair<int, int>, double> halfTyped_;
    int lastClosed_ = 7;
    int closes_ = 0;
    int checks_ = 0;
};

}  // namespace velkoran::testing
