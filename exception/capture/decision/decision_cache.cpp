/*
 * A fixed table of up to ten recent decisions behind one mutex: lookups scan in insertion order
 * and a store into a full table drops the oldest.
 */
#include "exception/capture/decision/decision_cache.h"

#include <algorithm>

namespace zivovaduv {

bool TDecisionCache::FindDecision(const std::type_info* type, std::uintptr_t address,
                                  std::uintptr_t frameHead, THandledDecision& decision) {
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < used_; ++i) {
        const TEntry& entry = entries_[i];
        // All three key parts must match exactly.
        if (entry.Type == type && entry.Address == address && entry.FrameHead == frameHead) {
            decision = entry.Decision;
            return true;
        }
    }
    return false;
}

void TDecisionCache::StoreDecision(const std::type_info* type, std::uintptr_t address,
                                   std::uintptr_t frameHead, const THandledDecision& decision) {
    std::lock_guard guard(lock_);
    if (used_ == kCapacity) {
        // Shifting everything down one slot keeps the entries in insertion order, so index 0 is
        // always the oldest.
        std::move(entries_ + 1, entries_ + kCapacity, entries_);
        --used_;
    }
    entries_[used_++] = TEntry{type, address, frameHead, decision};
}

TDecisionCache& DecisionCache() {
    // Never destroyed: threads may still raise while the process exits.
    static auto* cache = new TDecisionCache;
    return *cache;
}

}  // namespace zivovaduv
