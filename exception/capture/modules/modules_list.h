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
void ClearModulesList();

// Drops the records of unloaded modules, adds light records (no exports, no type, no
// debug-information source) for modules not yet listed, and sorts the list by handle.
void RefreshModulesList();

// The record of the module with this handle: a module not yet listed is registered, a light
// record is registered again (outside a refresh). Null for handle 0 or an unknown module.
TZivovaDuvModuleRef FindModuleInfo(std::uintptr_t handle);
// FindModuleInfo of the module holding the address; null when no module holds it.
TZivovaDuvModuleRef FindModuleInfoByAddr(std::uintptr_t address);

// Makes and lists the record of a loaded module: its file name, date, size and version, its
// stored options and debug data (when the file carries them) or else a debug-information
// source, and, for a shared object, its exported functions. False for an unknown handle.
bool RegisterModule(std::uintptr_t handle);

// Whether the module is a shared object (not the program); for a module that is not
// loaded, whether the module running this library is.
bool IsLibraryModule(std::uintptr_t handle);
std::uint8_t GetModuleType(std::uintptr_t handle);

// Stored-data questions about a loaded module's file.
bool HasStoredDebugData(std::uintptr_t handle);
// Stored data of a version this library reads.
bool HasUsableDebugData(std::uintptr_t handle);
std::optional<std::uint16_t> GetStoredDataVersion(std::uintptr_t handle);
// The run-time address of the entry with this index in the program's stored entry table;
// 0 when there is none.
std::uintptr_t GetStoredEntryAddress(std::uint8_t index);

}  // namespace zivovaduv
