/*
 * Reads the dynamic loader's current list of mapped modules through dl_iterate_phdr and turns each
 * entry into a TLoadedModule with its address range, load bias, executable segments and file name.
 * LoadedModules builds the whole list in the loader's order. The two lookups walk a freshly built
 * list on every call, so they see modules loaded or unloaded since the last call. LoaderGeneration
 * reads only the loader's add and remove counters from the first entry, which is a cheap way to
 * tell whether the list has changed.
 */
#include "exception/capture/modules/loaded_modules.h"

#include <link.h>

#include <cstddef>

#include "exception/base/utils/paths.h"

namespace zivovaduv {

namespace {

int AddModule(dl_phdr_info* info, std::size_t, void* data) {
    auto& modules = *static_cast<std::vector<TLoadedModule>*>(data);
    TLoadedModule module;
    module.LoadBias = info->dlpi_addr;
    // Starts at the highest value so that the first PT_LOAD segment's start replaces it; a module
    // with no loadable segment keeps this value and is skipped below.
    module.Handle = UINTPTR_MAX;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) {
            continue;
        }
        // Segment addresses are link-time values, and the load bias turns them into run-time ones:
        // bias 0x7f0000000000 with p_vaddr 0x1000 gives 0x7f0000001000.
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t end = start + header.p_memsz;
        module.Handle = std::min(module.Handle, start);
        module.End = std::max(module.End, end);
        if ((header.p_flags & PF_X) != 0) {
            module.Code.emplace_back(start, end);
        }
    }
    if (module.Handle == UINTPTR_MAX) {
        return 0;
    }
    // The loader lists the program first, without a name. (A program interpreter entry does
    // not tell: the C library has one too.)
    const bool first = modules.empty();
    module.IsProgram = first;
    const char* name = info->dlpi_name;
    // A later entry with a null name gets an empty string, because a std::string cannot be built
    // from a null pointer.
    module.FileName = first && (name == nullptr || *name == '\0') ? GetExecutableFileName()
                                                                  : std::string(name ? name : "");
    modules.push_back(std::move(module));
    return 0;
}

}  // namespace

std::vector<TLoadedModule> LoadedModules() {
    std::vector<TLoadedModule> modules;
    dl_iterate_phdr(AddModule, &modules);
    return modules;
}

std::pair<unsigned long long, unsigned long long> LoaderGeneration() {
    std::pair<unsigned long long, unsigned long long> generation{0, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t size, void* data) {
            // The size argument tells which fields the loader filled; without dlpi_subs the pair
            // stays {0, 0}.
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs) {
                *static_cast<std::pair<unsigned long long, unsigned long long>*>(data) = {
                    info->dlpi_adds, info->dlpi_subs};
            }
            // A non-zero return stops the iteration at once.
            return 1;  // the first module is enough
        },
        &generation);
    return generation;
}

std::optional<TLoadedModule> LoadedModuleByHandle(std::uintptr_t handle) {
    for (TLoadedModule& module : LoadedModules()) {
        if (module.Handle == handle) {
            return std::move(module);
        }
    }
    return std::nullopt;
}

std::optional<TLoadedModule> LoadedModuleAt(std::uintptr_t address) {
    for (TLoadedModule& module : LoadedModules()) {
        // Handle is the lowest address and End is one past the highest, so gaps between segments
        // count as inside the module.
        if (address >= module.Handle && address < module.End) {
            return std::move(module);
        }
    }
    return std::nullopt;
}

}  // namespace zivovaduv
