/*
 * Cuts a failing action list down: it first drops every step after the failure, then reruns the
 * list with `chunk` actions left out at each place in turn, keeping any shorter list that still
 * breaks the same rule. When a whole pass keeps nothing, the chunk is halved. Each rerun spends
 * one of `runs`.
 */
#include "tests/e2e/random_clerk/clerk_shrink.h"

namespace velkoran::testing {

std::vector<ClerkAction> ShrinkClerkRun(std::vector<ClerkAction> actions, const ClerkBreak& failure,
                                        const ClerkRunner& run, int runs) {
    actions.resize(std::size_t(failure.step + 1));
    // Example: for 8 actions the chunks start at 4; a pass where leaving out 0-3 and then 4-7
    // breaks nothing halves the chunk to 2, then to 1, and a pass at 1 that keeps nothing ends the
    // loop.
    for (std::size_t chunk = std::max<std::size_t>(actions.size() / 2, 1); runs > 0;) {
        bool shrunk = false;
        for (std::size_t from = 0; from < actions.size() && runs > 0;) {
            std::vector<ClerkAction> fewer(actions.begin(), actions.begin() + long(from));
            fewer.insert(fewer.end(),
                         actions.begin() + long(std::min(from + chunk, actions.size())),
                         actions.end());
            if (fewer.empty())
                break;
            --runs;
            const ClerkOutcome outcome = run(fewer);
            const ClerkBreak* again = outcome.Find(failure.rule);
            if (again != nullptr) {
                // The list is cut again at the step where the shorter run broke, which can be
                // earlier. `from` stays put, so the actions that now sit at that place are tried
                // next.
                fewer.resize(std::size_t(again->step + 1));
                actions = std::move(fewer);
                shrunk = true;
            } else {
                from += chunk;
            }
        }
        if (chunk == 1 && !shrunk)
            break;
        if (!shrunk)
            chunk = std::max<std::size_t>(chunk / 2, 1);
    }
    return actions;
}

}  // namespace velkoran::testing
