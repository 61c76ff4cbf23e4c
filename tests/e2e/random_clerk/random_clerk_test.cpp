// A clerk who does random things at the order screen, reproducibly from a seed, on the program
// started in this process on the demo databases; after every action the rules orders keep are
// checked in SQL. A broken rule is told with the seed and the shortest list of actions found
// to break it again.
//
// VELKORAN_CLERK_RUNS runs (40 by default: scripts/test), of VELKORAN_CLERK_STEPS actions each
// (30), from the seed VELKORAN_CLERK_SEED on (1); scripts/soak runs thousands, in several
// processes.
#include "tests/e2e/login/login_fixture.h"
#include "tests/e2e/random_clerk/clerk_settings.h"
#include "tests/e2e/random_clerk/clerk_shrink.h"

#include <QDir>

#include <cstdio>
#include <map>

namespace velkoran::testing {
namespace {

// Shrinking gives up after this many runs of the program, and is done for this many breaks of
// a test: the later ones are told with their seeds, which shrink on a run of their own.
constexpr int kShrinkRuns = 40;
constexpr int kShrunkBreaks = 4;

class RandomClerkTest : public LoginTest {
  protected:
    // The actions from a fresh start: the demo databases as they were made, an empty program
    // folder, Maria logged in at station 01.
    ClerkOutcome Fresh(const std::vector<ClerkAction>& actions) {
        StartupTest::TearDown();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
        StartupTest::SetUp();
        StartAtLoginPanel();
        TypeLogin("maria", "1234");
        if (program_ == nullptr || !prompts_.texts().isEmpty()) {
            ClerkOutcome refused;
            refused.breaks.push_back({0, QStringLiteral("no login"), prompts_.texts().join(u'|')});
            return refused;
        }
        return RunClerk(*program_->form1, Friday().date(), actions);
    }
};

TEST_F(RandomClerkTest, OrdersStayWholeUnderAnyClerk) {
    const int runs = ClerkSetting("VELKORAN_CLERK_RUNS", 40);
    const int steps = ClerkSetting("VELKORAN_CLERK_STEPS", 30);
    const int first = ClerkSetting("VELKORAN_CLERK_SEED", 1);
    std::map<QString, int> broken;
    int closes = 0;
    int done = 0;
    int checks = 0;
    int failures = 0;
    int shrunk = 0;
    for (int seed = first; seed < first + runs; ++seed) {
        const std::vector<ClerkAction> actions = DrawClerkActions(std::uint64_t(seed), steps);
        const ClerkOutcome outcome = Fresh(actions);
        closes += outcome.closes;
        done += int(outcome.steps.size());
        checks += outcome.checks;
        failures += outcome.breaks.empty() ? 0 : 1;
        for (const ClerkBreak& found : outcome.breaks) {
            // Each rule is shrunk and told once for each kind of action that broke it; the
            // later runs that break it so are counted.
            const QString kind = actions[std::size_t(found.step)].Describe().section(u' ', 0, 0);
            if (broken[found.rule + QStringLiteral("\" after \"") + kind]++ > 0)
                continue;
            if (shrunk++ >= kShrunkBreaks) {
                ADD_FAILURE() << "seed " << seed << " broke \"" << found.rule.toStdString()
                              << "\" at step " << found.step + 1 << ":\n  "
                              << found.detail.toStdString();
                continue;
            }
            const std::vector<ClerkAction> shortest = ShrinkClerkRun(
                actions, found, [this](const auto& fewer) { return Fresh(fewer); }, kShrinkRuns);
            const ClerkOutcome again = Fresh(shortest);
            QStringList told;
            for (const ClerkBreak& other : again.breaks)
                told << QStringLiteral("after step %1: ").arg(other.step + 1) + other.detail;
            ADD_FAILURE() << "seed " << seed << " broke \"" << found.rule.toStdString()
                          << "\" at step " << found.step + 1 << ":\n  "
                          << found.detail.toStdString() << "\nshrunk to " << shortest.size()
                          << " actions"
                          << (again.Find(found.rule) ? "" : " (did not break it again)") << ":\n  "
                          << again.steps.join(QStringLiteral("\n  ")).toStdString() << "\n  -> "
                          << told.join(QStringLiteral("\n  -> ")).toStdString();
        }
    }
    // The totals in one line that scripts/soak adds up over its processes.
    std::printf(
        "random clerk totals: runs %d, actions %d, invariant checks %d, orders closed %d, "
        "failed runs %d (seeds %d to %d)\n",
        runs, done, checks, closes, failures, first, first + runs - 1);
    for (const auto& [rule, count] : broken)
        std::printf("  %d runs broke \"%s\"\n", count, rule.toUtf8().constData());
}

}  // namespace
}  // namespace velkoran::testing
