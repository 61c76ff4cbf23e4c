/*
 * Runs a list of clerk actions against the form and reads both databases after each action. Each
 * action is checked against the invariants on the snapshots around it, and the steps with their
 * messages are logged. For each rule, only the first break is kept. The run installs ClerkPrompts
 * to answer the program's questions and a timer that closes any modal dialog the clerk did not ask
 * for.
 */
#include "tests/e2e/random_clerk/clerk_run.h"

#include "data/schema/catalog.h"
#include "framework/sql_connection.h"
#include "tests/e2e/random_clerk/clerk_hands.h"
#include "tests/e2e/random_clerk/clerk_invariants.h"
#include "tests/e2e/random_clerk/clerk_prompts.h"
#include "tests/e2e/random_clerk/clerk_tables.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace velkoran::testing {

namespace {

QString DatabaseText(schema::Database database) {
    return QStringLiteral(":C:\\velkoran\\") + schema::DatabaseName(database) +
           QStringLiteral("\\velkoran.bd");
}

// A dialog of the program's own (the prescriber's or the health unit's) is closed with Esc, as
// the clerk who did not ask for it closes it, and told like a message.
class DialogCloser {
  public:
    explicit DialogCloser(ClerkPrompts& prompts) {
        // Every 10 ms the active modal window is checked; a QDialog is logged and rejected, while
        // any other window is left alone.
        QObject::connect(&timer_, &QTimer::timeout, [&prompts] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            prompts.Note(QStringLiteral("dialog \"") + dialog->windowTitle() +
                         QStringLiteral("\" closed"));
            dialog->reject();
        });
        timer_.start(10);
    }

  private:
    QTimer timer_;
};

}  // namespace

const ClerkBreak* ClerkOutcome::Find(const QString& rule) const {
    for (const ClerkBreak& found : breaks) {
        if (found.rule == rule)
            return &found;
    }
    return nullptr;
}

ClerkOutcome RunClerk(TForm1& form, QDate today, const std::vector<ClerkAction>& actions) {
    ClerkOutcome outcome;
    ClerkPrompts prompts;
    ScopedPrompts installed(prompts);
    DialogCloser closer(prompts);
    TSQLConnection central;
    central.Params =
        TSQLConnection::InterbaseParams(DatabaseText(schema::kCentral), QStringLiteral("win1252"));
    TSQLConnection work;
    work.Params = TSQLConnection::InterbaseParams(DatabaseText(schema::kInterface),
                                                  QStringLiteral("win1252"));
    // The hands are given the last order the invariants saw close, so an action can look it up
    // again.
    ClerkHands hands(form, prompts, today);
    // Each action on standard error before it is done: a run that hangs tells where.
    const bool trace = qEnvironmentVariableIsSet("VELKORAN_CLERK_TRACE");
    try {
        ClerkTables before = ReadClerkTables(central, work);
        ClerkInvariants invariants(before);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (trace)
                std::fprintf(stderr, "clerk: %s\n", qPrintable(actions[i].Describe()));
            // Each step reads both databases afresh, so the invariants see what the action
            // actually stored.
            const ClerkStep step = hands.Do(actions[i], invariants.LastClosed());
            ClerkTables now = ReadClerkTables(central, work);
            // The step is logged before the checks run, so the log already names the action a
            // break points to.
            outcome.steps << QStringLiteral("%1. %2").arg(i + 1).arg(actions[i].Describe()) +
                                 (step.seen.isEmpty()
                                      ? QString()
                                      : QStringLiteral("\n      program: ") +
                                            step.seen.join(QStringLiteral("\n      program: ")));
            for (const QString& detail : invariants.Check(before, now, step)) {
                // The rule is the text before the first colon; only its first break is kept,
                // together with the index of the step that broke it.
                const QString rule = detail.section(QLatin1Char(':'), 0, 0);
                if (outcome.Find(rule) == nullptr)
                    outcome.breaks.push_back({int(i), rule, detail});
            }
            // The current snapshot becomes the next step's before, so each Check sees exactly the
            // change made by one action.
            before = std::move(now);
        }
        // These totals are only set when every action has run; an error leaves them unset.
        outcome.closes = invariants.Closes();
        outcome.checks = invariants.Checks();
    } catch (const std::runtime_error& error) {
        // A runtime error, as from a database read, ends the run with a "checks failed" break on
        // the last logged step, or step 0 if none was logged.
        outcome.breaks.push_back({int(std::max<qsizetype>(outcome.steps.size() - 1, 0)),
                                  QStringLiteral("checks failed"),
                                  QString::fromStdString(error.what())});
    }
    // Both connections are closed whether the run finished or stopped on an error.
    central.Close();
    work.Close();
    return outcome;
}

}  // namespace velkoran::testing
