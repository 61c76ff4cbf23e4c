#include "exception/capture/leaks/leak_blocks.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "exception/base/debugdata/stored_data.h"
#include "exception/base/debugdata/stored_data_format.h"
#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/capture/leaks/leak_report.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/capture/threads/locked_section.h"

// The system heap underneath; glibc exports these for allocators that wrap it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace zivovaduv {

namespace {

// Flags of a block.
enum : std::uint8_t {
    kFreed = 1,
    // A single object made by operator new; its class is read from its type information.
    kObject = 2,
};

// Where a watched block is kept: a slot of its thread's young blocks (below kYoungSlots), its
// list, or nowhere (a block that is not watched, or freed).
enum : std::uint8_t { kOnList = 0xFE, kUnwatched = 0xFF };

struct alignas(16) TBlockHeader {
    TBlockHeader* Prev;
    TBlockHeader* Next;
    std::size_t Size;
    // The allocation's place in its list's order, so that the blocks a thread allocated while
    // it made an object are known.
    std::uint64_t Sequence;
    // From the system heap's block to this header: more than 0 only for wide alignments.
    std::uint32_t BaseOffset;
    std::uint8_t Flags;
    // The list of the thread that allocated the block; a free takes that list's lock unless
    // the freeing thread owns the list.
    std::uint8_t List;
    std::uint8_t Place;
    // How many return addresses of the allocation, the caller's first, lie right below the
    // header. Only a block the program's own code allocated keeps them: no other is ever
    // reported, and every block of the process carries a header.
    std::uint8_t Frames;
    // Last, right before the data, so a foreign pointer's signature is read from the system
    // heap's own chunk header, which is always there.
    std::uint64_t Signature;
};
// The signature ends the header: no padding lies between it and the data.
static_assert(sizeof(TBlockHeader) % 16 == 0 &&
              offsetof(TBlockHeader, Signature) + sizeof(std::uint64_t) == sizeof(TBlockHeader));

constexpr std::uint64_t kSignature = 0x5A444C45414B5321;  // "ZDLEAKS!"

// Blocks are listed by the thread that allocates them, each list under its own spin lock,
// so that threads allocating at the same time never wait for each other. The first
// kOwnedLists threads own a list each: the blocks they allocate wait among their young
// blocks, without a lock, and are linked into the list, under its lock, only when they
// outlive the next kYoungSlots allocations; most blocks are freed before. Another thread's
// free takes a young block out of its slot with one atomic exchange. Later threads share the
// remaining lists and always take the lock.
constexpr std::size_t kOwnedLists = 64;
constexpr std::size_t kSharedLists = 16;
constexpr std::size_t kListCount = kOwnedLists + kSharedLists;
constexpr std::size_t kYoungSlots = 64;
// Freed blocks wait before they go back to the system heap, so that a second free of one
// of the last blocks freed still finds its header intact. The wait is bounded both in
// blocks and in bytes held.
constexpr std::size_t kQuarantineSize = 16;
constexpr std::size_t kQuarantineBytes = 1024 * 1024;
// A caller outside the program (the C++ library making a string's buffer) hides the program
// frame that called it when it keeps no frame pointer; the words above the allocator's
// frame are searched this far for that frame's return address.
constexpr std::size_t kHiddenFrameSearch = 32;

struct TQuarantine {
    std::uint16_t First = 0;
    std::uint16_t Count = 0;
    std::size_t Bytes = 0;
    TBlockHeader* Blocks[kQuarantineSize] = {};
};

struct alignas(64) TBlockList {
    std::atomic<std::uint8_t> AllocatedList_Lock{0};
    // Blocks on the list: the walk at the end takes no more steps than this.
    std::size_t Count = 0;
    std::uint64_t Sequence = 0;
    TBlockHeader* Head = nullptr;
    TBlockHeader* Tail = nullptr;
    // Under the lock.
    TQuarantine Shared;
    // The owner's alone.
    TQuarantine Own;
    std::size_t NextYoung = 0;
    std::atomic<TBlockHeader*> Young[kYoungSlots] = {};
};

constinit TBlockList lists[kListCount];
constinit std::atomic<std::uint8_t> leakOptions{0};
// None until a site sets them.
constinit std::atomic<int> siteLeakOptions{-1};
constinit std::atomic<bool> watching{false};
constinit std::atomic<bool> mainReturned{false};
constinit std::atomic<bool> finalised{false};
constinit std::atomic<unsigned> nextList{0};
// The executable's code: frames found there are the program's own.
constinit std::uintptr_t programCodeStart = 0;
constinit std::uintptr_t programCodeEnd = 0;

constexpr std::uint8_t kNoList = 0xFF;
// Thread-local state of the executable itself: read without a call into the loader.
__attribute__((tls_model("initial-exec"))) thread_local std::uint8_t threadList = kNoList;
__attribute__((tls_model("initial-exec"))) thread_local bool ownsList = false;
__attribute__((tls_model("initial-exec"))) thread_local unsigned unwatchedDepth = 0;
__attribute__((tls_model("initial-exec"))) thread_local bool insideCatcher = false;
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t stackLow = 0;
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t stackHigh = 0;

TBlockHeader* HeaderOf(void* block) noexcept {
    return reinterpret_cast<TBlockHeader*>(static_cast<char*>(block) - sizeof(TBlockHeader));
}

bool IsOwnBlock(void* block) noexcept {
    std::uint64_t signature = 0;
    std::memcpy(&signature, static_cast<char*>(block) - sizeof signature, sizeof signature);
    return signature == kSignature;
}

bool TrailerIntact(const TBlockHeader* header) noexcept {
    std::uint64_t trailer = 0;
    std::memcpy(&trailer, reinterpret_cast<const char*>(header + 1) + header->Size, sizeof trailer);
    return trailer == kSignature;
}

std::uint8_t ThreadList() noexcept {
    if (threadList == kNoList) {
        const unsigned number = nextList.fetch_add(1, std::memory_order_relaxed);
        ownsList = number < kOwnedLists;
        threadList = static_cast<std::uint8_t>(
            ownsList ? number : kOwnedLists + (number - kOwnedLists) % kSharedLists);
    }
    return threadList;
}

__attribute__((noinline)) void WaitForList(TBlockList& list) noexcept {
    sched_yield();
    while (list.AllocatedList_Lock.exchange(1, std::memory_order_acquire) != 0) {
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

inline void Lock(TBlockList& list) noexcept {
    EnterLockedSection();
    if (list.AllocatedList_Lock.exchange(1, std::memory_order_acquire) != 0) {
        WaitForList(list);
    }
}

inline void Unlock(TBlockList& list) noexcept {
    list.AllocatedList_Lock.store(0, std::memory_order_release);
    LeaveLockedSection();
}

// Every list locked around fork, so that the child never inherits a lock another thread held.
void LockAllLists() noexcept {
    for (TBlockList& list : lists) {
        Lock(list);
    }
}

void UnlockAllLists() noexcept {
    for (TBlockList& list : lists) {
        Unlock(list);
    }
}

// Registered before the exception library starts (at priority 102): the child's fork
// handlers run in the order they were registered, and the library's own frees blocks, which
// needs the lists the forking thread locked released first.
__attribute__((constructor(101))) void GuardListsAroundFork() {
    pthread_atfork(LockAllLists, UnlockAllLists, UnlockAllLists);
}

// With the list locked.
void Append(TBlockList& list, TBlockHeader* header) noexcept {
    header->Prev = list.Tail;
    header->Next = nullptr;
    (list.Tail != nullptr ? list.Tail->Next : list.Head) = header;
    list.Tail = header;
    ++list.Count;
}

// With the list locked.
void Unlink(TBlockList& list, TBlockHeader* header) noexcept {
    (header->Prev != nullptr ? header->Prev->Next : list.Head) = header->Next;
    (header->Next != nullptr ? header->Next->Prev : list.Tail) = header->Prev;
    header->Prev = header->Next = nullptr;
    --list.Count;
}

void Release(TBlockHeader* header) noexcept {
    header->Signature = 0;
    __libc_free(reinterpret_cast<char*>(header) - header->BaseOffset);
}

// Puts a freed block into a quarantine; the blocks that leave it for it are put into
// Evicted, to go back to the system heap after any lock is released. Returns their number.
std::size_t Quarantine(TQuarantine& quarantine, TBlockHeader* header,
                       TBlockHeader** evicted) noexcept {
    std::size_t count = 0;
    while (quarantine.Count > 0 && (quarantine.Count == kQuarantineSize ||
                                    quarantine.Bytes + header->Size > kQuarantineBytes)) {
        TBlockHeader* oldest = quarantine.Blocks[quarantine.First];
        quarantine.First = static_cast<std::uint16_t>((quarantine.First + 1) % kQuarantineSize);
        --quarantine.Count;
        quarantine.Bytes -= oldest->Size;
        evicted[count++] = oldest;
    }
    quarantine.Blocks[(quarantine.First + quarantine.Count) % kQuarantineSize] = header;
    ++quarantine.Count;
    quarantine.Bytes += header->Size;
    return count;
}

// A young block that outlived its slot moves onto the list, unless another thread took it
// out of the slot to free it meanwhile.
__attribute__((noinline)) void KeepSurvivor(TBlockList& list, std::size_t slot,
                                            TBlockHeader* survivor) noexcept {
    Lock(list);
    if (list.Young[slot].compare_exchange_strong(survivor, nullptr, std::memory_order_acquire)) {
        survivor->Place = kOnList;
        Append(list, survivor);
    }
    Unlock(list);
}

// Marks a block freed; the kind of bad free, when it is one.
TBadFreeKind MarkFreed(TBlockHeader* header) noexcept {
    if ((header->Flags & kFreed) != 0) {
        return TBadFreeKind::MultiFree;
    }
    header->Flags |= kFreed;
    header->Place = kUnwatched;
    return TrailerIntact(header) ? TBadFreeKind::None : TBadFreeKind::Overrun;
}

// The bounds of the main thread's stack, learnt when main begins, before anything is watched.
void LearnMainStackBounds() noexcept {
    if (const auto bounds = CurrentThreadStackBounds()) {
        stackLow = bounds->Low;
        stackHigh = bounds->High;
    }
}

// Any other thread's stack ends below its thread descriptor, which the C library puts at the
// top of the stack's mapping, above the thread's static TLS: everything from the stack
// pointer up to it can be read. Asking the C library instead would take the thread's lock,
// which its own allocations while it tells a thread's stack already hold.
void LearnThreadStackBounds() noexcept {
    stackHigh = reinterpret_cast<std::uintptr_t>(pthread_self());
}

bool InProgram(std::uintptr_t address) noexcept {
    return address >= programCodeStart && address < programCodeEnd;
}

// The executable comes first among the loaded modules.
int FindProgramCode(dl_phdr_info* info, std::size_t, void*) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            programCodeStart = info->dlpi_addr + segment.p_vaddr;
            programCodeEnd = programCodeStart + segment.p_memsz;
        }
    }
    return 1;
}

bool HasProgramFrame(const std::uintptr_t* stack, int frames) noexcept {
    for (int i = 0; i < frames; ++i) {
        if (InProgram(stack[i])) {
            return true;
        }
    }
    return false;
}

// Behind a foreign caller that keeps no frame pointer: the return address into the program
// among the words from Low up, kept in Stack, and the program's frame record just above it
// (its saved frame pointer, then its return address), from which the chain goes on. The
// foreign code may have used the frame-pointer register for anything, so Next, the value it
// holds, bounds nothing; it is what the chain goes on from when no program frame shows.
std::uintptr_t FindHiddenProgramFrame(std::uintptr_t low, std::uintptr_t high,
                                      std::uintptr_t* stack, int& count,
                                      std::uintptr_t next) noexcept {
    constexpr std::size_t kWordSize = sizeof(std::uintptr_t);
    const std::uintptr_t end =
        high - low > kHiddenFrameSearch * kWordSize ? low + kHiddenFrameSearch * kWordSize : high;
    for (std::uintptr_t at = low; at + kWordSize <= end; at += kWordSize) {
        if (!InProgram(*reinterpret_cast<const std::uintptr_t*>(at))) {
            continue;
        }
        stack[count++] = *reinterpret_cast<const std::uintptr_t*>(at);
        for (std::uintptr_t record = at + kWordSize; record + 2 * kWordSize <= end;
             record += kWordSize) {
            const auto* words = reinterpret_cast<const std::uintptr_t*>(record);
            if (words[0] > record && words[0] < high && InProgram(words[1])) {
                return record;
            }
        }
        return next;
    }
    return next;
}

// The return addresses of the allocation: the entry's own, then along the saved frame
// pointers while each lies above the last one and inside this thread's stack. Code without
// frame pointers is passed over by the chain; the program frame hidden behind a foreign
// caller is looked for just above the entry's frame. Only raw addresses are kept: nothing
// is resolved before the report. At least the caller is always kept.
int CaptureFrames(const void* entryFrame, std::uintptr_t* stack) noexcept {
    const std::uintptr_t caller = reinterpret_cast<const std::uintptr_t*>(entryFrame)[1];
    if (stackHigh == 0) {
        LearnThreadStackBounds();
    }
    auto fp = reinterpret_cast<std::uintptr_t>(entryFrame);
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::uintptr_t high = stackHigh;
    // On another stack (a signal's): only the caller is known for sure.
    // Compared without adding to fp: code without frame pointers leaves anything in the
    // frame-pointer register, up to addresses that would wrap.
    if (here < stackLow || here >= high || high - here < 16 || fp < here || fp > high - 16) {
        stack[0] = caller;
        return 1;
    }
    int count = 0;
    std::uintptr_t low = here;
    while (count < kLeakStackDepth && fp >= low && fp <= high - 16 && (fp & 7) == 0) {
        const auto* frame = reinterpret_cast<const std::uintptr_t*>(fp);
        stack[count++] = frame[1];
        low = fp + 16;
        std::uintptr_t next = frame[0];
        if (count == 1 && !InProgram(frame[1])) {
            next = FindHiddenProgramFrame(low, high, stack, count, next);
        }
        fp = next;
    }
    if (count == 0) {
        stack[count++] = caller;
    }
    return count;
}

std::optional<std::uint8_t> ProgramLeakOptions() {
    auto block = MapElfSection("/proc/self/exe", kStoredDataSection);
    return block ? StoredLeakOptions(block->Bytes()) : std::nullopt;
}

}  // namespace

void SetLeakOptions(std::uint8_t options) noexcept {
    leakOptions = options;
}

std::uint8_t LeakOptions() noexcept {
    return leakOptions;
}

void SetSiteLeakOptions(std::uint8_t options) noexcept {
    siteLeakOptions = options;
}

TUnwatchedAllocations::TUnwatchedAllocations() noexcept {
    ++unwatchedDepth;
}

TUnwatchedAllocations::~TUnwatchedAllocations() {
    --unwatchedDepth;
}

void LeakCatcherMainStarted() noexcept {
    insideCatcher = true;
    dl_iterate_phdr(FindProgramCode, nullptr);
    LearnMainStackBounds();
    const int site = siteLeakOptions.load();
    try {
        SetLeakOptions(site >= 0 ? static_cast<std::uint8_t>(site)
                                 : ProgramLeakOptions().value_or(0));
    } catch (...) {
        SetLeakOptions(0);
    }
    insideCatcher = false;
    if ((leakOptions & kLeakCatch) != 0) {
        watching = true;
    }
}

void LeakCatcherMainReturned() noexcept {
    mainReturned = true;
}

bool MainReturned() noexcept {
    return mainReturned.load();
}

void* LeakCatcherAllocate(std::size_t size, std::size_t alignment, TBlockKind kind,
                          const void* entryFrame) noexcept {
    const bool watch =
        watching.load(std::memory_order_relaxed) && unwatchedDepth == 0 && !insideCatcher;
    std::uintptr_t stack[kLeakStackDepth];
    int frames = watch ? CaptureFrames(entryFrame, stack) : 0;
    if (!HasProgramFrame(stack, frames)) {
        frames = 0;
    }
    // The stack below the header keeps the header, and so the data, on 16 bytes.
    const std::size_t stackBytes =
        (static_cast<std::size_t>(frames) * sizeof stack[0] + 15) / 16 * 16;
    const std::size_t extra = stackBytes + sizeof(TBlockHeader) + sizeof kSignature;
    if (size > SIZE_MAX - extra - alignment) {
        return nullptr;
    }
    std::size_t offset = stackBytes + sizeof(TBlockHeader);
    void* base = nullptr;
    if (alignment <= alignof(TBlockHeader)) {
        base = __libc_malloc(size + extra);
    } else {
        offset = (offset + alignment - 1) / alignment * alignment;
        base = __libc_memalign(alignment, offset + size + sizeof kSignature);
    }
    if (base == nullptr) {
        return nullptr;
    }
    char* data = static_cast<char*>(base) + offset;
    TBlockHeader* header = HeaderOf(data);
    header->Size = size;
    header->BaseOffset = static_cast<std::uint32_t>(offset - sizeof(TBlockHeader));
    header->Flags = kind == TBlockKind::Object ? kObject : 0;
    header->List = ThreadList();
    header->Place = kUnwatched;
    header->Frames = static_cast<std::uint8_t>(frames);
    header->Signature = kSignature;
    std::memcpy(reinterpret_cast<std::uintptr_t*>(header) - frames, stack,
                static_cast<std::size_t>(frames) * sizeof stack[0]);
    std::memcpy(data + size, &kSignature, sizeof kSignature);
    if (watch) {
        TBlockList& list = lists[header->List];
        if (ownsList) {
            header->Sequence = ++list.Sequence;
            const std::size_t slot = list.NextYoung;
            list.NextYoung = (slot + 1) % kYoungSlots;
            if (TBlockHeader* survivor = list.Young[slot].load(std::memory_order_relaxed)) {
                KeepSurvivor(list, slot, survivor);
            }
            header->Place = static_cast<std::uint8_t>(slot);
            list.Young[slot].store(header, std::memory_order_release);
        } else {
            Lock(list);
            header->Sequence = ++list.Sequence;
            header->Place = kOnList;
            Append(list, header);
            Unlock(list);
        }
    }
    return data;
}

void LeakCatcherFree(void* block, std::uintptr_t caller) noexcept {
    if (block == nullptr) {
        return;
    }
    if (!IsOwnBlock(block)) {
        __libc_free(block);
        return;
    }
    TBlockHeader* header = HeaderOf(block);
    TBlockList& list = lists[header->List % kListCount];
    const bool own = ownsList && threadList == header->List;
    const std::uint8_t place = header->Place;
    // A young block leaves its slot: the owner's own with a plain store, another thread's
    // with an exchange that fails when the owner moved it onto the list meanwhile.
    bool unlinked = false;
    if (place < kYoungSlots) {
        if (own) {
            unlinked = list.Young[place].load(std::memory_order_relaxed) == header;
            if (unlinked) {
                list.Young[place].store(nullptr, std::memory_order_relaxed);
            }
        } else {
            TBlockHeader* expected = header;
            unlinked = list.Young[place].compare_exchange_strong(expected, nullptr,
                                                                 std::memory_order_acquire);
        }
    }
    // Without bad frees to report a block goes back at once; with them it waits in a
    // quarantine.
    const bool reportBadFrees = (leakOptions & kLeakReportBadFrees) != 0;
    if (place == kUnwatched && !reportBadFrees) {
        Release(header);
        return;
    }
    TBadFreeKind bad = TBadFreeKind::None;
    TBlockHeader* evicted[kQuarantineSize + 1];
    std::size_t evictedCount = 0;
    if (own && place != kOnList) {
        bad = MarkFreed(header);
        if (bad != TBadFreeKind::MultiFree) {
            evictedCount = reportBadFrees ? Quarantine(list.Own, header, evicted) : 0;
            if (!reportBadFrees) {
                evicted[evictedCount++] = header;
            }
        }
    } else {
        Lock(list);
        const bool listed = header->Place == kOnList;
        bad = MarkFreed(header);
        if (bad != TBadFreeKind::MultiFree) {
            if (listed && !unlinked) {
                Unlink(list, header);
            }
            evictedCount = reportBadFrees ? Quarantine(list.Shared, header, evicted) : 0;
            if (!reportBadFrees) {
                evicted[evictedCount++] = header;
            }
        }
        Unlock(list);
    }
    for (std::size_t i = 0; i < evictedCount; ++i) {
        Release(evicted[i]);
    }
    if (bad != TBadFreeKind::None && (leakOptions & kLeakReportBadFrees) != 0 && !insideCatcher) {
        insideCatcher = true;
        ReportBadFree(bad, static_cast<pid_t>(syscall(SYS_gettid)), caller);
        insideCatcher = false;
    }
}

void* LeakCatcherReallocate(void* block, std::size_t size, const void* entryFrame) noexcept {
    if (block == nullptr) {
        return LeakCatcherAllocate(size, 0, TBlockKind::Data, entryFrame);
    }
    const std::uintptr_t caller = reinterpret_cast<const std::uintptr_t*>(entryFrame)[1];
    if (!IsOwnBlock(block)) {
        return __libc_realloc(block, size);
    }
    if (size == 0) {
        LeakCatcherFree(block, caller);
        return nullptr;
    }
    void* moved = LeakCatcherAllocate(size, 0, TBlockKind::Data, entryFrame);
    if (moved != nullptr) {
        const std::size_t old = LeakCatcherUsableSize(block);
        std::memcpy(moved, block, old < size ? old : size);
        LeakCatcherFree(block, caller);
    }
    return moved;
}

std::size_t LeakCatcherUsableSize(void* block) noexcept {
    if (block == nullptr) {
        return 0;
    }
    if (!IsOwnBlock(block)) {
        // A block the C library made before the executable's heap took over.
        using TUsableSize = std::size_t (*)(void*);
        static const auto systemUsableSize =
            reinterpret_cast<TUsableSize>(dlsym(RTLD_NEXT, "malloc_usable_size"));
        return systemUsableSize != nullptr ? systemUsableSize(block) : 0;
    }
    return HeaderOf(block)->Size;
}

namespace {

// The leaked block a header stands for, when it is whole and still allocated; read through
// the kernel, as a thread may free it meanwhile.
std::optional<TLeakedBlock> LeakedBlockAt(const TBlockHeader* at) {
    TBlockHeader header;
    if (!SafeRead(at, &header, sizeof header) || header.Signature != kSignature) {
        return std::nullopt;
    }
    if ((header.Flags & kFreed) != 0 ||
        !IsValidBlockAddr(at + 1, header.Size + sizeof kSignature)) {
        return TLeakedBlock{};
    }
    TLeakedBlock leaked{at + 1,
                        header.Size,
                        header.Sequence,
                        (header.Flags & kObject) != 0 ? TBlockKind::Object : TBlockKind::Data,
                        {}};
    const std::size_t frames = std::min<std::size_t>(header.Frames, kLeakStackDepth);
    if (frames > 0 && !SafeRead(reinterpret_cast<const std::uintptr_t*>(at) - frames, leaked.Stack,
                                frames * sizeof leaked.Stack[0])) {
        return TLeakedBlock{};
    }
    return leaked;
}

}  // namespace

std::vector<TLeakedBlock> TakeLeakedBlocks() {
    if (finalised.exchange(true)) {
        return {};
    }
    watching = false;
    insideCatcher = true;
    std::size_t count = 0;
    for (TBlockList& list : lists) {
        Lock(list);
        count += list.Count + kYoungSlots;
        Unlock(list);
    }
    std::vector<TLeakedBlock> blocks;
    blocks.reserve(count);
    bool spoilt = false;
    const auto take = [&](const TBlockHeader* at) {
        std::optional<TLeakedBlock> leaked = LeakedBlockAt(at);
        spoilt = spoilt || !leaked;
        if (leaked && leaked->Data != nullptr && blocks.size() < count) {
            blocks.push_back(*leaked);
        }
        return leaked.has_value();
    };
    for (TBlockList& list : lists) {
        Lock(list);
        std::size_t steps = list.Count;
        // A header the program overwrote ends the walk of its list.
        for (const TBlockHeader* at = list.Head; at != nullptr && steps > 0 && take(at);
             at = at->Next, --steps) {
        }
        for (const std::atomic<TBlockHeader*>& slot : list.Young) {
            if (const TBlockHeader* at = slot.load(std::memory_order_acquire)) {
                take(at);
            }
        }
        Unlock(list);
    }
    // A header the program overwrote is heap corruption: reported once, as a memory overrun.
    if (spoilt) {
        ReportBadFree(TBadFreeKind::Overrun, static_cast<pid_t>(syscall(SYS_gettid)), 0);
    }
    return blocks;
}

}  // namespace zivovaduv
