#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zivovaduv {

// The entry with the greatest Offset not above `va` in a table sorted by Offset (the last
// of equal offsets); nullptr when every entry lies above `va`.
template <typename Entry>
const Entry* NearestEntryAtOrBelow(const std::vector<Entry>& sorted, uint32_t va) {
    const auto above =
        std::upper_bound(sorted.begin(), sorted.end(), va,
                         [](uint32_t value, const Entry& entry) { return value < entry.Offset; });
    return above == sorted.begin() ? nullptr : &*(above - 1);
}

}  // namespace zivovaduv
