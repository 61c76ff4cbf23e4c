#include "exception/processing/library_state.h"

#include <dlfcn.h>
#include <link.h>

namespace zivovaduv {

TLibraryState& LibraryState() {
    // Reached from the earliest start-up on and through finalisation: made on first use and
    // never destroyed.
    static auto* state = new TLibraryState;
    return *state;
}

std::uintptr_t RunningModuleHandle() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&RunningModuleHandle), &info) == 0) {
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

std::uintptr_t MainModuleHandle() {
    std::uintptr_t handle = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            // The loader lists the program first.
            std::uintptr_t lowest = UINTPTR_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    const std::uintptr_t start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                    lowest = start < lowest ? start : lowest;
                }
            }
            *static_cast<std::uintptr_t*>(data) = lowest;
            return 1;
        },
        &handle);
    return handle;
}

}  // namespace zivovaduv
