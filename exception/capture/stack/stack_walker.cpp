/*
 * Finds return addresses on a stack region by scanning it word by word, since there are no frame
 * records to follow. Each word is kept only when it points into a loaded module's executable code
 * just after a call instruction. TCodeRanges gathers the sorted code ranges once per walk. TWalker
 * reads the stack through SafeRead and passes each word to Consider. Accepted addresses go through
 * AddStackItem, which builds either source items or bare module items, and Keep applies the kind
 * flags, the FirstItem skip and MaxCount. GetStackList then filters only the items this walk
 * appended.
 */
#include "exception/capture/stack/stack_walker.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/capture/modules/loaded_modules.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/capture/stack/call_site.h"
#include "exception/capture/stack/source_info.h"

namespace zivovaduv {

namespace {

// Upper bound on the bytes scanned above the aligned stack pointer.
constexpr std::size_t kMaxScan = 102400;
constexpr std::size_t kBlock = 400;  // readability is probed a block at a time
constexpr std::size_t kWord = sizeof(std::uintptr_t);

// The executable pieces of every loaded module, sorted.
class TCodeRanges {
  public:
    TCodeRanges() {
        for (const TLoadedModule& module : LoadedModules()) {
            ranges_.insert(ranges_.end(), module.Code.begin(), module.Code.end());
        }
        // Sorted by start, so Contains can binary-search the ranges.
        std::sort(ranges_.begin(), ranges_.end());
    }

    // Ranges are (start, end) pairs with end excluded. upper_bound with (address, UINTPTR_MAX)
    // finds the first range starting above address, and the one before it is the only candidate.
    // For example, with {(0x1000,0x2000),(0x3000,0x3800)} and 0x3100, the candidate is
    // (0x3000,0x3800), and 0x3100 < 0x3800 gives true.
    bool Contains(std::uintptr_t address) const {
        auto found =
            std::upper_bound(ranges_.begin(), ranges_.end(), std::make_pair(address, UINTPTR_MAX));
        return found != ranges_.begin() && address < std::prev(found)->second;
    }

  private:
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges_;
};

class TWalker {
  public:
    TWalker(TZivovaDuvStackList& list, const TStackWalk& walk) : list_(list), walk_(walk) {}

    void Run() {
        if (walk_.AddStartAddress) {
            AddStackItem(walk_.StartAddress, true);
        }
        Scan();
    }

  private:
    void Scan() {
        auto position = reinterpret_cast<std::uintptr_t>(walk_.StackPointer);
        // Rounds up to a whole word, so every read is aligned; with 8-byte words, 0x7ffd1003
        // becomes 0x7ffd1008.
        position = (position + kWord - 1) & ~(kWord - 1);
        const auto top = reinterpret_cast<std::uintptr_t>(walk_.StackTop);
        const std::uintptr_t end = top - position > kMaxScan ? position + kMaxScan : top;
        std::array<std::uintptr_t, kBlock / kWord> block{};
        while (position < end && !Full()) {
            // Each block is the rest of the region rounded down to whole words, at most kBlock
            // bytes. For example, 203 bytes left gives a block of 200, and the following 3 give 0,
            // which ends the loop.
            const std::size_t size = std::min<std::size_t>(kBlock, (end - position) & ~(kWord - 1));
            if (size == 0) {
                break;
            }
            std::size_t words = size / kWord;
            // When the whole block cannot be read, the block is read again word by word, so the
            // readable words before the first fault are still examined.
            if (!SafeRead(reinterpret_cast<const void*>(position), block.data(), size)) {
                // Word by word up to the first one that cannot be read.
                words = 0;
                while (words < size / kWord &&
                       SafeRead(reinterpret_cast<const void*>(position + words * kWord),
                                &block[words], kWord)) {
                    ++words;
                }
            }
            for (std::size_t i = 0; i < words && !Full(); ++i) {
                Consider(block[i]);
            }
            // A short block means a word could not be read, and that ends the whole scan.
            if (words < size / kWord) {
                return;
            }
            position += size;
        }
    }

    void Consider(std::uintptr_t value) {
        // Both the value and the byte before it must lie in code, so an address at the very start
        // of a code range is rejected: no call instruction can end there.
        if (!code_.Contains(value) || !code_.Contains(value - 1)) {
            return;
        }
        // The 8 bytes before the candidate are handed to RecogniseCallSite, which says whether
        // they end in a call and of what form.
        std::array<std::uint8_t, 8> before{};
        if (!SafeRead(reinterpret_cast<const void*>(value - before.size()), before.data(),
                      before.size())) {
            return;
        }
        const auto call = RecogniseCallSite(before);
        if (!call) {
            return;
        }
        // For a relative call, the target worked out from the return address plus the displacement
        // must itself be code.
        if (call->Form == TCallSite::Relative && !code_.Contains(value + call->Displacement)) {
            return;
        }
        // For a RIP-relative indirect call, the pointer slot must be readable, otherwise the
        // candidate is dropped; the pointer it holds is not used further.
        if (call->Form == TCallSite::RipIndirect) {
            std::uintptr_t pointer = 0;
            if (!SafeRead(reinterpret_cast<const void*>(value + call->Displacement), &pointer,
                          sizeof pointer)) {
                return;
            }
        }
        // The item's address is that of the call instruction, the return address minus the
        // instruction's length.
        AddStackItem(value - call->Length, false);
    }

    // A MaxCount of 0 never fills.
    bool Full() const { return walk_.MaxCount != 0 && added_ >= walk_.MaxCount; }

    // The address's item and, for inlined code, the items of the routines it was inlined
    // into.
    void AddStackItem(std::uintptr_t address, bool raisedHere) {
        if (Full()) {
            return;
        }
        // First stays true until an item has actually been kept, because added_ counts only items
        // that passed Keep.
        const bool first = added_ == 0;
        if (walk_.DebugInfo) {
            for (TZivovaDuvAddressInfo& info :
                 GetSourceItems(address, walk_.ThreadID, first, raisedHere)) {
                Keep(std::move(info));
            }
            return;
        }
        TZivovaDuvAddressInfo info;
        info.Kind = kAddressModule;
        info.ThreadID = walk_.ThreadID;
        info.Flag1 = raisedHere ? 1 : 0;
        info.Flag2 = first ? 1 : 0;
        info.Address = address;
        info.Module = FindModuleInfoByAddr(address);
        Keep(std::move(info));
    }

    void Keep(TZivovaDuvAddressInfo info) {
        // Flags has 8 bits, so kinds above 7 are always dropped; otherwise bit Kind of Flags must
        // be set for the item to be kept.
        if (Full() || info.Kind > 7 || (walk_.Flags & (1u << info.Kind)) == 0) {
            return;
        }
        // The first FirstItem items that pass the filters are counted and dropped, so MaxCount
        // limits only the items that are kept.
        if (skipped_ < walk_.FirstItem) {
            ++skipped_;
            return;
        }
        list_.Add(std::move(info));
        ++added_;
    }

    TZivovaDuvStackList& list_;
    const TStackWalk& walk_;
    const TCodeRanges code_;
    std::size_t skipped_ = 0;
    std::size_t added_ = 0;
};

}  // namespace

std::uint8_t WalkFlagsFromStackOptions(std::uint8_t stackOptions) {
    std::uint8_t flags = 1u << kAddressLine;
    if ((stackOptions & kStackKind2Entries) != 0) {
        flags |= 1u << kAddressRoutine;
    }
    if ((stackOptions & kStackKind3Entries) != 0) {
        flags |= 1u << kAddressUnit;
    }
    return flags;
}

// The attributes that pthread_getattr_np fills must be destroyed whether or not
// pthread_attr_getstack succeeds, which is why the result is saved before destroying them.
std::optional<TStackBounds> CurrentThreadStackBounds() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return std::nullopt;
    }
    void* low = nullptr;
    std::size_t size = 0;
    const bool ok = pthread_attr_getstack(&attributes, &low, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!ok) {
        return std::nullopt;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(low);
    return TStackBounds{start, start + size};
}

void GetStackList(TZivovaDuvStackList& list, const TStackWalk& walk) {
    // The count before the walk, so that FilterStackList touches only the items this call
    // appended.
    const std::size_t first = list.Count();
    TWalker(list, walk).Run();
    if (walk.DebugInfo) {
        FilterStackList(list, first);
    }
}

std::unique_ptr<TZivovaDuvStackList> GetCallStack(const TStackWalk& walk) {
    auto list = std::make_unique<TZivovaDuvStackList>();
    GetStackList(*list, walk);
    return list;
}

}  // namespace zivovaduv
