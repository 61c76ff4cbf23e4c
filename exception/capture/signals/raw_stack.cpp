#include "exception/capture/signals/raw_stack.h"

#include <elf.h>
#include <errno.h>
#include <link.h>

#include <array>

#include "exception/base/utils/memory_probe.h"
#include "exception/capture/stack/call_site.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kMaxSegments = 16;
constexpr std::size_t kScanBytes = 64 * 1024;
constexpr std::size_t kChunkWords = 512;
// Enough for a program and every library it loads; the rest are not searched.
constexpr int kMaxModules = 512;

struct TCodeRange {
    std::uintptr_t Low = 0;
    std::uintptr_t High = 0;
};

template <typename T>
bool Read(std::uintptr_t address, T& value) noexcept {
    return SafeRead(reinterpret_cast<const void*>(address), &value, sizeof value);
}

// The executable segments of the module loaded at Base (its ELF header is mapped there).
std::size_t CodeRanges(std::uintptr_t base, TCodeRange* ranges) noexcept {
    ElfW(Ehdr) header{};
    if (!Read(base, header) || header.e_ident[EI_MAG0] != ELFMAG0 ||
        header.e_ident[EI_MAG1] != ELFMAG1 || header.e_phentsize != sizeof(ElfW(Phdr))) {
        return 0;
    }
    std::size_t count = 0;
    for (unsigned i = 0; i < header.e_phnum && count < kMaxSegments; ++i) {
        ElfW(Phdr) segment{};
        if (!Read(base + header.e_phoff + i * sizeof(ElfW(Phdr)), segment)) {
            return count;
        }
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            ranges[count].Low = base + segment.p_vaddr;
            ranges[count].High = ranges[count].Low + segment.p_memsz;
            ++count;
        }
    }
    return count;
}

// Calls Visit(module, ranges, count) for each loaded module until it returns true.
template <typename TVisit>
bool ForEachModule(TVisit&& visit) noexcept {
    const link_map* module = nullptr;
    if (!Read(reinterpret_cast<std::uintptr_t>(&_r_debug.r_map), module)) {
        return false;
    }
    for (int seen = 0; module != nullptr && seen < kMaxModules; ++seen) {
        link_map entry{};
        if (!Read(reinterpret_cast<std::uintptr_t>(module), entry)) {
            return false;
        }
        TCodeRange ranges[kMaxSegments];
        const std::size_t count = CodeRanges(entry.l_addr, ranges);
        if (count > 0 && visit(entry, ranges, count)) {
            return true;
        }
        module = entry.l_next;
    }
    return false;
}

bool Covers(const TCodeRange* ranges, std::size_t count, std::uintptr_t address) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        if (address >= ranges[i].Low && address < ranges[i].High) {
            return true;
        }
    }
    return false;
}

// The code of every module, gathered once for a scan.
struct TCodeMap {
    TCodeRange Ranges[256];
    std::size_t Count = 0;

    bool Holds(std::uintptr_t address) const noexcept { return Covers(Ranges, Count, address); }
};

bool FollowsCall(std::uintptr_t address) noexcept {
    std::array<std::uint8_t, 8> before{};
    return Read(address - before.size(), before) && RecogniseCallSite(before).has_value();
}

}  // namespace

bool FindCodeModule(std::uintptr_t address, TRawModule& found) noexcept {
    return ForEachModule([&](const link_map& module, const TCodeRange* ranges, std::size_t count) {
        if (!Covers(ranges, count, address)) {
            return false;
        }
        // The loader lists the program without a name; the loader's lookups name it as it
        // was started.
        found.Name = module.l_name != nullptr && module.l_name[0] != '\0' ? module.l_name
                                                                          : program_invocation_name;
        found.Base = module.l_addr;
        return true;
    });
}

std::size_t ScanReturnAddresses(std::uintptr_t stackPointer, std::uintptr_t stackTop,
                                std::uintptr_t* addresses, std::size_t capacity) noexcept {
    TCodeMap code;
    ForEachModule([&](const link_map&, const TCodeRange* ranges, std::size_t count) {
        for (std::size_t i = 0; i < count && code.Count < std::size(code.Ranges); ++i) {
            code.Ranges[code.Count++] = ranges[i];
        }
        return false;
    });
    std::uintptr_t end = stackPointer + kScanBytes;
    if (stackTop > stackPointer && stackTop < end) {
        end = stackTop;
    }
    std::size_t found = 0;
    std::uintptr_t words[kChunkWords];
    for (std::uintptr_t at = stackPointer & ~std::uintptr_t{7}; at < end && found < capacity;
         at += sizeof words) {
        std::size_t count = kChunkWords;
        if ((end - at) / sizeof(std::uintptr_t) < count) {
            count = (end - at) / sizeof(std::uintptr_t);
        }
        // A chunk that reaches past the mapped stack is read word by word up to its end.
        if (!SafeRead(reinterpret_cast<const void*>(at), words, count * sizeof(std::uintptr_t))) {
            std::size_t readable = 0;
            while (readable < count &&
                   Read(at + readable * sizeof(std::uintptr_t), words[readable])) {
                ++readable;
            }
            count = readable;
            end = at;  // nothing is read beyond the first unreadable word
        }
        for (std::size_t i = 0; i < count && found < capacity; ++i) {
            if (code.Holds(words[i]) && FollowsCall(words[i])) {
                addresses[found++] = words[i];
            }
        }
    }
    return found;
}

}  // namespace zivovaduv
