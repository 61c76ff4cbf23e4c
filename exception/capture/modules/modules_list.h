#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exception/capture/modules/module_info.h"

// The process's global modules list. Every function here may be called from any thread;
// the list has its own lock. None of them may run while a thread that could hold the
// dynamic loader's lock is suspended.
namespace zivovaduv {

// The program's stored data as the library's start read them: the program's record takes
// them over instead of reading its file again.
void OfferProgramStoredData(TStoredDebugData data);

// A copy of the list's records as they stand.
TZivovaDuvModulesList ModulesListSnapshot();

// Drops the records of unloaded modules, adds light records (no exports, no type, no
// debug-information source) for modules not yet listed, and sorts the list by handle.
void RefreshModulesList();

// The record of the module with this handle: a module not yet listed is registered, a light
// record is registered again (outside a refresh). Null for handle 0 or an unknown module.
TZivovaDuvModuleRef FindModuleInfo(std::uintptr_t handle);
// FindModuleInfo of the module holding the address; null when no module holds it.
TZivovaDuvModuleRef FindModuleInfoByAddr(std::uintptr_t address);

}  // namespace zivovaduv
