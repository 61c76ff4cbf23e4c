#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exception/capture/leaks/leak_catcher.h"

// The list of allocated blocks as the analysis at the end of the run takes it.
namespace zivovaduv {

inline constexpr int kLeakStackDepth = 35;

// A leaked block as the analysis sees it.
struct TLeakedBlock {
    const void* Data;
    std::size_t Size;
    std::uint64_t Sequence;
    TBlockKind Kind;
    std::uintptr_t Stack[kLeakStackDepth];
};

// Ends the watching (blocks allocated from now on are not listed) and copies every listed
// block that is still allocated and whose header and data can be read.
std::vector<TLeakedBlock> TakeLeakedBlocks();

// The one-byte spin lock of the list.
void LockBlockList() noexcept;
void UnlockBlockList() noexcept;

}  // namespace zivovaduv
