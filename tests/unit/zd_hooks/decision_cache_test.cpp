/*
 * Tests TDecisionCache, whose entries are keyed by the exception type pointer, the raise address
 * and a stack value. Ten stores with addresses 1 to 10 fill it, and an eleventh store evicts the
 * oldest entry (address 1) while address 2 and the new key remain. A lookup copies the stored
 * decision back, and changing any one of the three key parts misses.
 */
#include "exception/capture/decision/decision_cache.h"

#include <gtest/gtest.h>

namespace zivovaduv {
namespace {

TEST(DecisionCache, KeyHoldsTypeAddressAndStackAndTheEleventhDropsTheOldest) {
    TDecisionCache cache;
    // Stored in all ten entries; Count 2 and FirstKind Typed are read back at 328.
    THandledDecision handled{true, 2, kResultNormal, THandlerKind::Typed};
    for (std::uintptr_t address = 1; address <= 10; ++address) {
        cache.StoreDecision(&typeid(int), address, 100, handled);
    }
    THandledDecision found;
    EXPECT_TRUE(cache.FindDecision(&typeid(int), 1, 100, found));
    EXPECT_EQ(found.Count, 2);
    EXPECT_EQ(found.FirstKind, THandlerKind::Typed);
    EXPECT_FALSE(cache.FindDecision(&typeid(int), 1, 200, found));
    EXPECT_FALSE(cache.FindDecision(&typeid(long), 1, 100, found));

    // The eleventh entry stores a default decision, so finding it shows Handled false.
    cache.StoreDecision(&typeid(int), 11, 100, THandledDecision{});
    EXPECT_FALSE(cache.FindDecision(&typeid(int), 1, 100, found));
    EXPECT_TRUE(cache.FindDecision(&typeid(int), 2, 100, found));
    EXPECT_TRUE(cache.FindDecision(&typeid(int), 11, 100, found));
    EXPECT_FALSE(found.Handled);
}

}  // namespace
}  // namespace zivovaduv
