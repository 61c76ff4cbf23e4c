/*
 * Sorts and searches the exported-function list and the modules list. Find halves a range ordered
 * by Start, so Sort must have run first. The module lookups scan linearly and so work in any
 * order.
 */
#include "exception/capture/modules/module_info.h"

#include <algorithm>

namespace zivovaduv {

void TZivovaDuvFunctionsList::Sort() {
    std::sort(items_.begin(), items_.end(),
              [](const auto& a, const auto& b) { return a.Start < b.Start; });
}

const TZivovaDuvFunctionInfo* TZivovaDuvFunctionsList::Find(std::uintptr_t address) const {
    std::size_t low = 0;
    std::size_t high = items_.size();
    // The match includes the byte at Start + Size: Start 0x100 with Size 0x20 matches the
    // addresses 0x100 through 0x120.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const TZivovaDuvFunctionInfo& item = items_[middle];
        if (address < item.Start) {
            high = middle;
        } else if (address > item.Start + item.Size) {
            low = middle + 1;
        } else {
            return &item;
        }
    }
    return nullptr;
}

void TZivovaDuvModulesList::SortByHandle() {
    std::sort(items_.begin(), items_.end(),
              [](const auto& a, const auto& b) { return a->Handle < b->Handle; });
}

int TZivovaDuvModulesList::IndexOfHandle(std::uintptr_t handle) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Returns the first match, with its index narrowed to int.
        if (items_[i]->Handle == handle) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TZivovaDuvModulesList::IndexOfAddress(std::uintptr_t address) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->Contains(address)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace zivovaduv
