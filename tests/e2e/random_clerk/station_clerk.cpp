/*
 * Drives copies of the program as separate processes on one station. Station keeps every copy it
 * started, in start order, and Do carries out one action on them, returning the texts of the rules
 * it broke. RunStationClerk lists each step, takes a rule's name from its text, and keeps only the
 * first break of each rule.
 */
#include "tests/e2e/random_clerk/station_clerk.h"

#include "tests/e2e/random_clerk/clerk_vocabulary.h"
#include "tests/support/demo_program.h"
#include "tests/support/wait_until.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <set>

namespace velkoran::testing {

namespace {

using Kind = ClerkAction::Kind;

class Station {
  public:
    explicit Station(DemoProgram& program) : program_(program) {}

    QStringList Do(const ClerkAction& action) {
        QStringList broken;
        // Orders with items are read before and after every action, whatever its kind; any order
        // present before and missing after is reported as lost.
        const std::set<QString> ordersBefore = OrdersWithItems();
        switch (action.kind) {
            case Kind::StartCopy:
                Start(broken);
                break;
            case Kind::KillCopy:
                End(SIGKILL);
                break;
            case Kind::EndCopy:
                End(SIGTERM);
                // After a term signal to the newest copy, the mark must be gone only when no copy
                // runs at all; an older copy still alive may keep it.
                if (Newest() == nullptr && program_.Value("dados",
                                                          "select EMUSO as R from ESTACOES "
                                                          "where ESTACAO = '01'") == "S")
                    broken << QStringLiteral(
                        "station mark wrong: station 01 is still marked "
                        "in use with no copy left");
                break;
            case Kind::CopyOrder:
                Order(action);
                break;
            default:
                break;
        }
        const std::set<QString> ordersAfter = OrdersWithItems();
        for (const QString& order : ordersBefore) {
            if (!ordersAfter.count(order))
                broken << QStringLiteral(
                              "order lost: order 01.%1 and its items left the work "
                              "area")
                              .arg(order);
        }
        return broken;
    }

  private:
    QProcess* Newest() const {
        // The search runs from the newest, so the copy picked is the latest started one still
        // running; ended copies stay in copies_.
        for (auto copy = copies_.rbegin(); copy != copies_.rend(); ++copy) {
            if ((*copy)->state() != QProcess::NotRunning)
                return *copy;
        }
        return nullptr;
    }

    std::set<QString> OrdersWithItems() const {
        const QStringList rows =
            program_.Rows("interfac",
                          "select distinct p.NPEDIDO as R from PEDIDOS p join ITENS i on "
                          "i.ESTACAO = p.ESTACAO and i.NPEDIDO = p.NPEDIDO where p.ESTACAO = '01'");
        return {rows.begin(), rows.end()};
    }

    void Start(QStringList& broken) {
        const bool anotherAlive = Newest() != nullptr;
        // The copy is kept even if its login fails, so it still counts as alive for later actions
        // while its process runs.
        copies_.push_back(&program_.Start());
        bool asked = false;
        if (!program_.LogInTellingStationInUse("maria", "1234", asked)) {
            broken << QStringLiteral("no login: the copy did not reach the order screen");
            return;
        }
        // Whether the login asked must equal whether another copy was running before this start:
        // being asked with none running, or not asked with one running, are both breaks.
        if (asked != anotherAlive)
            broken << (asked ? QStringLiteral("station mark wrong: the login asked whether to "
                                              "share station 01 while no other copy runs")
                             : QStringLiteral("station mark wrong: the login did not tell that "
                                              "another copy runs at station 01"));
    }

    void End(int signal) {
        if (QProcess* copy = Newest())
            DemoProgram::End(*copy, signal);
    }

    // Only the newest copy started is typed at: an older one's window has no keyboard.
    void Order(const ClerkAction& action) {
        // Nothing is typed when the newest started copy has ended, even if an older copy still
        // runs.
        if (copies_.empty() || copies_.back()->state() == QProcess::NotRunning)
            return;
        program_.Key("alt+a");
        program_.TypeIntoField(kClerkProducts[std::size_t(action.what)]);
        program_.Key("Return");
        // The result of the wait is not checked, so a bar code that makes no order only costs the
        // wait.
        WaitUntil([&] { return !OrdersWithItems().empty(); }, 10);
    }

    DemoProgram& program_;
    std::vector<QProcess*> copies_;
};

}  // namespace

ClerkOutcome RunStationClerk(DemoProgram& program, const std::vector<ClerkAction>& actions) {
    ClerkOutcome outcome;
    Station station(program);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        outcome.steps << QStringLiteral("%1. %2").arg(i + 1).arg(actions[i].Describe());
        for (const QString& detail : station.Do(actions[i])) {
            // The rule is the text before the first colon, e.g. "order lost" from "order lost:
            // order 01.7 and its items...". A later break of the same rule is dropped.
            const QString rule = detail.section(QLatin1Char(':'), 0, 0);
            if (outcome.Find(rule) == nullptr)
                outcome.breaks.push_back({int(i), rule, detail});
        }
    }
    return outcome;
}

}  // namespace velkoran::testing
