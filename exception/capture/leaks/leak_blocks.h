#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exception/capture/leaks/leak_catcher.h"

// The block header and the list of allocated blocks, shared by the allocator and the
// analysis at the end of the run.
namespace zivovaduv {

inline constexpr int kLeakStackDepth = 35;

enum class TBlockState : std::uint8_t { Allocated = 0, Freed = 1 };

struct alignas(16) TBlockHeader {
    TBlockHeader* Prev;
    TBlockHeader* Next;
    // What the system heap returned, given back to it when the block leaves the quarantine.
    void* Base;
    std::size_t Size;
    // Allocation order, so that blocks allocated while an object was made are known.
    std::uint64_t Sequence;
    TBlockState State;
    TBlockKind Kind;
    // On the list of blocks that may leak (allocated after main began, from a watched heap).
    bool Listed;
    // The return addresses of the allocation, the caller's first; unused entries are 0.
    std::uintptr_t Stack[kLeakStackDepth];
    // Last, right before the data, so a foreign pointer's signature is read from the system
    // heap's own chunk header, which is always there.
    std::uint64_t Signature;
};
static_assert(sizeof(TBlockHeader) % 16 == 0);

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

// The calling thread is inside the catcher: its allocations are not watched.
bool& InsideCatcher() noexcept;

}  // namespace zivovaduv
