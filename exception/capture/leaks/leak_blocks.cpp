#include "exception/capture/leaks/leak_blocks.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "exception/capture/leaks/leak_report.h"
#include "exception/capture/utils/memory_probe.h"

// The system heap underneath; glibc exports these for allocators that wrap it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace zivovaduv {

namespace {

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

constexpr std::uint64_t kSignature = 0x5A444C45414B5321;  // "ZDLEAKS!"
// Freed blocks wait here before they go back to the system heap, so that a second free of
// one of the last blocks freed still finds its header intact. The wait is bounded both in
// blocks and in bytes held.
constexpr std::size_t kQuarantineSize = 1024;
constexpr std::size_t kQuarantineBytes = 16 * 1024 * 1024;

std::atomic<std::uint8_t> leakOptions{kDefaultLeakOptions};
std::atomic<bool> mainStarted{false};
std::atomic<bool> finished{false};
std::atomic<std::uint64_t> sequence{0};

std::atomic<std::uint8_t> AllocatedList_Lock{0};
TBlockHeader* listHead = nullptr;
TBlockHeader* listTail = nullptr;
TBlockHeader* quarantine[kQuarantineSize];
std::size_t quarantineFirst = 0;
std::size_t quarantineCount = 0;
std::size_t quarantineBytes = 0;

__attribute__((tls_model("initial-exec"))) thread_local bool insideCatcher = false;

class TListLock {
  public:
    TListLock() noexcept { LockBlockList(); }
    ~TListLock() { UnlockBlockList(); }
    TListLock(const TListLock&) = delete;
    TListLock& operator=(const TListLock&) = delete;
};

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

void Unlink(TBlockHeader* header) noexcept {
    (header->Prev != nullptr ? header->Prev->Next : listHead) = header->Next;
    (header->Next != nullptr ? header->Next->Prev : listTail) = header->Prev;
    header->Prev = header->Next = nullptr;
    header->Listed = false;
}

void Append(TBlockHeader* header) noexcept {
    header->Prev = listTail;
    header->Next = nullptr;
    (listTail != nullptr ? listTail->Next : listHead) = header;
    listTail = header;
    header->Listed = true;
}

void Release(TBlockHeader* header) noexcept {
    header->Signature = 0;
    __libc_free(header->Base);
}

// With the list locked.
void Quarantine(TBlockHeader* header) noexcept {
    while (quarantineCount > 0 && (quarantineCount == kQuarantineSize ||
                                   quarantineBytes + header->Size > kQuarantineBytes)) {
        TBlockHeader* oldest = quarantine[quarantineFirst];
        quarantineFirst = (quarantineFirst + 1) % kQuarantineSize;
        --quarantineCount;
        quarantineBytes -= oldest->Size;
        Release(oldest);
    }
    quarantine[(quarantineFirst + quarantineCount) % kQuarantineSize] = header;
    ++quarantineCount;
    quarantineBytes += header->Size;
}

struct TUnwindTrace {
    std::uintptr_t Frames[64];
    int Count;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* argument) {
    auto* trace = static_cast<TUnwindTrace*>(argument);
    if (trace->Count == static_cast<int>(std::size(trace->Frames))) {
        return _URC_END_OF_STACK;
    }
    trace->Frames[trace->Count++] = _Unwind_GetIP(context);
    return _URC_NO_REASON;
}

// The stack from Caller outwards. The unwinder's own allocations, if any, are not watched.
void CaptureStack(std::uintptr_t caller, std::uintptr_t* stack) noexcept {
    TUnwindTrace trace{};
    _Unwind_Backtrace(CollectFrame, &trace);
    int first = 0;
    while (first < trace.Count && trace.Frames[first] != caller) {
        ++first;
    }
    stack[0] = caller;
    int depth = 1;
    for (int frame = first + 1; frame < trace.Count && depth < kLeakStackDepth; ++frame) {
        stack[depth++] = trace.Frames[frame];
    }
}

}  // namespace

void SetLeakOptions(std::uint8_t options) noexcept {
    leakOptions = options;
}

std::uint8_t LeakOptions() noexcept {
    return leakOptions;
}

void LockBlockList() noexcept {
    if (AllocatedList_Lock.exchange(1, std::memory_order_acquire) == 0) {
        return;
    }
    sched_yield();
    while (AllocatedList_Lock.exchange(1, std::memory_order_acquire) != 0) {
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

void UnlockBlockList() noexcept {
    AllocatedList_Lock.store(0, std::memory_order_release);
}

void LeakCatcherMainStarted() noexcept {
    mainStarted = (leakOptions & kLeakCatch) != 0;
}

void* LeakCatcherAllocate(std::size_t size, std::size_t alignment, TBlockKind kind,
                          std::uintptr_t caller) noexcept {
    constexpr std::size_t kExtra = sizeof(TBlockHeader) + sizeof kSignature;
    if (size > SIZE_MAX - kExtra - alignment) {
        return nullptr;
    }
    std::size_t offset = sizeof(TBlockHeader);
    void* base = nullptr;
    if (alignment <= alignof(TBlockHeader)) {
        base = __libc_malloc(size + kExtra);
    } else {
        offset = (sizeof(TBlockHeader) + alignment - 1) / alignment * alignment;
        base = __libc_memalign(alignment, offset + size + sizeof kSignature);
    }
    if (base == nullptr) {
        return nullptr;
    }
    char* data = static_cast<char*>(base) + offset;
    TBlockHeader* header = HeaderOf(data);
    header->Prev = header->Next = nullptr;
    header->Base = base;
    header->Size = size;
    header->Sequence = sequence.fetch_add(1, std::memory_order_relaxed);
    header->State = TBlockState::Allocated;
    header->Kind = kind;
    header->Listed = false;
    std::memset(header->Stack, 0, sizeof header->Stack);
    header->Signature = kSignature;
    std::memcpy(data + size, &kSignature, sizeof kSignature);
    if (mainStarted && !finished && !insideCatcher) {
        insideCatcher = true;
        CaptureStack(caller, header->Stack);
        insideCatcher = false;
        TListLock lock;
        Append(header);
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
    if (insideCatcher && !header->Listed) {
        Release(header);
        return;
    }
    TBadFreeKind bad = TBadFreeKind::None;
    {
        TListLock lock;
        if (header->State == TBlockState::Freed) {
            bad = TBadFreeKind::MultiFree;
        } else {
            header->State = TBlockState::Freed;
            if (!TrailerIntact(header)) {
                bad = TBadFreeKind::Overrun;
            }
            if (header->Listed) {
                Unlink(header);
            }
            Quarantine(header);
        }
    }
    if (bad != TBadFreeKind::None && (leakOptions & kLeakReportBadFrees) != 0 && !insideCatcher) {
        insideCatcher = true;
        ReportBadFree(bad, static_cast<pid_t>(syscall(SYS_gettid)), caller);
        insideCatcher = false;
    }
}

void* LeakCatcherReallocate(void* block, std::size_t size, std::uintptr_t caller) noexcept {
    if (block == nullptr) {
        return LeakCatcherAllocate(size, 0, TBlockKind::Data, caller);
    }
    if (!IsOwnBlock(block)) {
        return __libc_realloc(block, size);
    }
    if (size == 0) {
        LeakCatcherFree(block, caller);
        return nullptr;
    }
    void* moved = LeakCatcherAllocate(size, 0, TBlockKind::Data, caller);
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

std::vector<TLeakedBlock> TakeLeakedBlocks() {
    finished = true;
    insideCatcher = true;
    std::size_t count = 0;
    {
        TListLock lock;
        for (const TBlockHeader* at = listHead; at != nullptr; at = at->Next) {
            ++count;
        }
    }
    std::vector<TLeakedBlock> blocks;
    blocks.reserve(count);
    TListLock lock;
    for (const TBlockHeader* at = listHead; at != nullptr && blocks.size() < count; at = at->Next) {
        if (at->State != TBlockState::Allocated ||
            !IsValidBlockAddr(at + 1, at->Size + sizeof kSignature)) {
            continue;
        }
        TLeakedBlock leaked{at + 1, at->Size, at->Sequence, at->Kind, {}};
        std::memcpy(leaked.Stack, at->Stack, sizeof leaked.Stack);
        blocks.push_back(leaked);
    }
    return blocks;
}

}  // namespace zivovaduv
