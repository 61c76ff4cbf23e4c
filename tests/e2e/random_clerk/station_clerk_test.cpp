// Copies of the program on one station, started, killed and ended at random from a seed, as
// processes on a private X display; after every action the station's mark and the work area
// are checked. A broken rule is told with the seed and the shortest list of actions found to
// break it again.
//
// VELKORAN_STATION_RUNS runs (3 by default) of VELKORAN_STATION_STEPS actions (6), from the
// seed VELKORAN_CLERK_SEED on (1).
#include "tests/e2e/random_clerk/station_clerk.h"
#include "tests/e2e/random_clerk/clerk_settings.h"
#include "tests/e2e/random_clerk/clerk_shrink.h"
#include "tests/support/demo_program.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace velkoran::testing {
namespace {

// Each run of the copies takes half a minute: a shrink tries a few.
constexpr int kShrinkRuns = 4;

class StationClerkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    // The actions on a program folder of their own, with the demo databases as made.
    static ClerkOutcome Fresh(const std::vector<ClerkAction>& actions) {
        DemoProgram program(*display, VELKORAN_PROGRAM, VELKORAN_DBTOOL);
        if (!program.Ready()) {
            ClerkOutcome none;
            none.breaks.push_back({0, "no program folder", {}});
            return none;
        }
        program.WriteSettings();
        return RunStationClerk(program, actions);
    }

    static std::unique_ptr<PrivateDisplay> display;
};

std::unique_ptr<PrivateDisplay> StationClerkTest::display;

TEST_F(StationClerkTest, TheStationsMarkFollowsItsCopiesAndAKillLosesNoOrder) {
    const int runs = ClerkSetting("VELKORAN_STATION_RUNS", 3);
    const int steps = ClerkSetting("VELKORAN_STATION_STEPS", 6);
    const int first = ClerkSetting("VELKORAN_CLERK_SEED", 1);
    std::map<QString, int> broken;
    for (int seed = first; seed < first + runs; ++seed) {
        const std::vector<ClerkAction> actions = DrawStationActions(std::uint64_t(seed), steps);
        const ClerkOutcome outcome = Fresh(actions);
        for (const ClerkBreak& found : outcome.breaks) {
            if (broken[found.rule]++ > 0)
                continue;
            const std::vector<ClerkAction> shortest =
                ShrinkClerkRun(actions, found, &Fresh, kShrinkRuns);
            const ClerkOutcome again = Fresh(shortest);
            QStringList told;
            for (const ClerkBreak& other : again.breaks)
                told << QStringLiteral("after step %1: ").arg(other.step + 1) + other.detail;
            ADD_FAILURE() << "seed " << seed << " broke \"" << found.rule.toStdString()
                          << "\" at step " << found.step + 1 << ":\n  "
                          << found.detail.toStdString() << "\nshrunk to " << shortest.size()
                          << " actions:\n  " << again.steps.join("\n  ").toStdString() << "\n  -> "
                          << told.join("\n  -> ").toStdString();
        }
    }
}

}  // namespace
}  // namespace velkoran::testing
