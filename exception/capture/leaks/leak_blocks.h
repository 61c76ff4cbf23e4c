#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exception/capture/leaks/leak_catcher.h"

// The list of allocated blocks as the analysis at the end of the run takes it.
namespace zivovaduv {

// Return addresses kept per block: enough for the program's own frames above a toolkit's
// event loop, small enough that the header stays a few cache lines.
inline constexpr int kLeakStackDepth = 20;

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

// Whether the program's main returned before the process ends.
bool MainReturned() noexcept;

}  // namespace zivovaduv
