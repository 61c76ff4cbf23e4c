#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zivovaduv {

// A module as the dynamic loader has it mapped right now.
struct TLoadedModule {
    std::uintptr_t Handle = 0;  // lowest mapped address
    std::uintptr_t LoadBias = 0;
    std::uintptr_t End = 0;  // one past the highest mapped address
    std::string FileName;    // the program's own file for the program; as loaded otherwise
    bool IsProgram = false;
    // The executable pieces, [start, end).
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> Code;
};

// Every loaded module, the program first, in the loader's order.
std::vector<TLoadedModule> LoadedModules();
std::optional<TLoadedModule> LoadedModuleByHandle(std::uintptr_t handle);
std::optional<TLoadedModule> LoadedModuleAt(std::uintptr_t address);

// The loader's counts of modules loaded and unloaded so far; they change with every dlopen
// and dlclose that maps or unmaps a module.
std::pair<unsigned long long, unsigned long long> LoaderGeneration();

}  // namespace zivovaduv
