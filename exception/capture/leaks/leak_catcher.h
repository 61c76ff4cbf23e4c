#pragma once

#include <cstddef>
#include <cstdint>

// The leak catcher: every block of the heap carries a header with the return addresses of
// its allocation and a signature after its data, which shows writes past the end ("Memory
// Overrun") and blocks freed twice ("Multi Free"). Blocks allocated after main began that
// are still allocated when the program ends are its leaks, reported as one EMemoryLeak.
//
// Only an executable that links the zd_leak_catcher object library routes its heap through
// here (it defines the malloc family and every operator new and delete); in any other
// program these routines are never called. The catcher catches only when the program's
// stored data ask for it (their leak options byte).
namespace zivovaduv {

// Bits of the leak options.
inline constexpr std::uint8_t kLeakCatch = 1;
inline constexpr std::uint8_t kLeakFoldOwnedBlocks = 2;
inline constexpr std::uint8_t kLeakGroupEqual = 8;
inline constexpr std::uint8_t kLeakReportBadFrees = 16;
inline constexpr std::uint8_t kDefaultLeakOptions =
    kLeakCatch | kLeakFoldOwnedBlocks | kLeakGroupEqual | kLeakReportBadFrees;

void SetLeakOptions(std::uint8_t options) noexcept;
std::uint8_t LeakOptions() noexcept;
// The options a site set in the library's INI file: when main begins they take the place of
// those the program's stored data give.
void SetSiteLeakOptions(std::uint8_t options) noexcept;

enum class TBlockKind : std::uint8_t {
    Data = 0,
    // A single object made by operator new; its class is read from its type information.
    Object = 1,
};

// The allocator's entries. EntryFrame is the frame of the routine the program called
// (malloc, operator new, ...): its return address is the caller, and the chain of saved
// frame pointers from it gives the callers further out. Alignment 0 means the heap's usual
// alignment. Caller is the return address into the code that gave a block back.
void* LeakCatcherAllocate(std::size_t size, std::size_t alignment, TBlockKind kind,
                          const void* entryFrame) noexcept;
void LeakCatcherFree(void* block, std::uintptr_t caller) noexcept;
void* LeakCatcherReallocate(void* block, std::size_t size, const void* entryFrame) noexcept;
std::size_t LeakCatcherUsableSize(void* block) noexcept;

// From now on blocks count: the program's own code is running. Takes the leak options the
// site set, else those of the program's stored data; without them, or without their catch
// bit, nothing is watched.
void LeakCatcherMainStarted() noexcept;
// The program's main returned: what its frames owned is gone, and what is left is leaked.
void LeakCatcherMainReturned() noexcept;
// Ends the catching and reports the leaks, once; later blocks are no longer watched.
void LeakCatcherFinalise() noexcept;

// While one lives on a thread, the blocks that thread allocates are not watched: the
// library's own state, made while it reports, lives until the process ends by design.
class TUnwatchedAllocations {
  public:
    TUnwatchedAllocations() noexcept;
    ~TUnwatchedAllocations();
    TUnwatchedAllocations(const TUnwatchedAllocations&) = delete;
    TUnwatchedAllocations& operator=(const TUnwatchedAllocations&) = delete;
};

}  // namespace zivovaduv
