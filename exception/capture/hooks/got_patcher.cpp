/*
 * Rewrites global offset table slots of chosen loaded modules so that their imports of one routine
 * point at a replacement, and records each change so it can be written back.
 * HookImportedProcInModules walks the loaded modules under patchLock, PatchModule reads each named
 * module's dynamic tables and rewrites the matching slots, and WriteSlot opens the page around
 * each write. UnhookImportedProcs replays the record in reverse under the same lock.
 */
#include "exception/capture/hooks/got_patcher.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "exception/capture/hooks/hook_errors.h"

namespace zivovaduv {

namespace {

// One changed slot: its address, the value it held before, and whether it lies in the RELRO range
// and so is made read-only again after each write.
struct TPatchedSlot {
    void** Slot;
    void* Previous;
    bool ReadOnlyAfter;
};

std::mutex patchLock;
// Never freed: the hooks are taken out at the library's end, after the static objects.
std::vector<TPatchedSlot>& PatchedSlots() {
    static auto* slots = new std::vector<TPatchedSlot>;
    return *slots;
}

// Text after the last slash, or the whole path; an empty path stays empty and so matches the ""
// entry.
std::string BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Writes a slot that may lie in a read-only (RELRO) page.
void WriteSlot(void** slot, void* value, bool readOnlyAfter) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounds the slot down to its page start, which needs a power-of-two page size: with 4096-byte
    // pages, slot 0x7f001238 gives 0x7f001000.
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(slot) & ~(page - 1));
    mprotect(start, page, PROT_READ | PROT_WRITE);
    *slot = value;
    // Only a RELRO slot goes back to read-only; any other page stays writable after the write.
    if (readOnlyAfter) {
        mprotect(start, page, PROT_READ);
    }
}

// Passed through dl_iterate_phdr's data pointer: what to look for, plus the first matched slot's
// old value.
struct TSearch {
    const std::vector<std::string>* Modules;
    const std::string* Routine;
    void* Replacement;
    void* FirstPrevious = nullptr;
    bool Matched = false;
};

void PatchModule(dl_phdr_info* module, TSearch& search) {
    const ElfW(Dyn)* dynamic = nullptr;
    std::uintptr_t relroLow = 0, relroHigh = 0;
    // The dynamic section and the RELRO range come from the program headers; both are
    // module-relative, hence dlpi_addr is added.
    for (int i = 0; i < module->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = module->dlpi_phdr[i];
        if (header.p_type == PT_DYNAMIC) {
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(module->dlpi_addr + header.p_vaddr);
        } else if (header.p_type == PT_GNU_RELRO) {
            relroLow = module->dlpi_addr + header.p_vaddr;
            relroHigh = relroLow + header.p_memsz;
        }
    }
    if (dynamic == nullptr) {
        return;
    }
    // The dynamic linker has already turned most addresses of the dynamic section into
    // absolute ones; those it left alone are relative to the module.
    const auto absolute = [&](ElfW(Addr) value) {
        return value < module->dlpi_addr ? value + module->dlpi_addr : value;
    };
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    // Index 0 is the PLT relocation table, index 1 the general RELA table; both sizes are in
    // bytes.
    const ElfW(Rela) * tables[2] = {};
    std::size_t sizes[2] = {};
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
            case DT_SYMTAB:
                symbols = reinterpret_cast<const ElfW(Sym)*>(absolute(entry->d_un.d_ptr));
                break;
            case DT_STRTAB:
                strings = reinterpret_cast<const char*>(absolute(entry->d_un.d_ptr));
                break;
            case DT_JMPREL:
                tables[0] = reinterpret_cast<const ElfW(Rela)*>(absolute(entry->d_un.d_ptr));
                break;
            case DT_PLTRELSZ:
                sizes[0] = entry->d_un.d_val;
                break;
            case DT_RELA:
                tables[1] = reinterpret_cast<const ElfW(Rela)*>(absolute(entry->d_un.d_ptr));
                break;
            case DT_RELASZ:
                sizes[1] = entry->d_un.d_val;
                break;
            default:
                break;
        }
    }
    if (symbols == nullptr || strings == nullptr) {
        return;
    }
    for (int t = 0; t < 2; ++t) {
        // A table whose tag is absent stays null and is skipped.
        for (std::size_t i = 0; tables[t] != nullptr && i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& relocation = tables[t][i];
            const auto type = ELF64_R_TYPE(relocation.r_info);
            // Only these two relocation types hold an imported routine's address.
            if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) {
                continue;
            }
            const ElfW(Sym)& symbol = symbols[ELF64_R_SYM(relocation.r_info)];
            // Matching by name catches every import of the routine in the module, in both tables.
            if (*search.Routine != strings + symbol.st_name) {
                continue;
            }
            auto** slot = reinterpret_cast<void**>(module->dlpi_addr + relocation.r_offset);
            const auto at = reinterpret_cast<std::uintptr_t>(slot);
            const bool readOnly = at >= relroLow && at < relroHigh;
            // Only the first slot changed, across all modules, decides the value returned to the
            // caller.
            if (!search.Matched) {
                search.FirstPrevious = *slot;
                search.Matched = true;
            }
            // Recorded before the write; a slot hooked twice is recorded twice.
            PatchedSlots().push_back({slot, *slot, readOnly});
            WriteSlot(slot, search.Replacement, readOnly);
        }
    }
}

}  // namespace

void* HookImportedProcInModules(const std::vector<std::string>& modules, const std::string& routine,
                                void* replacement) {
    if (replacement == nullptr) {
        throw EProcNull(routine);
    }
    std::lock_guard guard(patchLock);
    TSearch search{&modules, &routine, replacement};
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* data) {
            auto& wanted = *static_cast<TSearch*>(data);
            const std::string name = BaseName(module->dlpi_name);
            for (const std::string& candidate : *wanted.Modules) {
                if (candidate == name) {
                    PatchModule(module, wanted);
                    break;
                }
            }
            // Returning 0 keeps dl_iterate_phdr visiting every module.
            return 0;
        },
        &search);
    if (!search.Matched) {
        throw EHookingError(routine);
    }
    return search.FirstPrevious;
}

void UnhookImportedProcs() {
    std::lock_guard guard(patchLock);
    std::vector<TPatchedSlot>& slots = PatchedSlots();
    // Reverse order leaves a slot changed twice with the value it held before the first change.
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
        WriteSlot(slot->Slot, slot->Previous, slot->ReadOnlyAfter);
    }
    slots.clear();
}

}  // namespace zivovaduv
