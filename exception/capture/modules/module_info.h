#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "exception/base/debugdata/stored_data.h"
#include "exception/base/debuginfo/debug_info_source.h"
#include "exception/base/options/module_options_ex.h"

namespace zivovaduv {

// An exported function of a module, at its run-time address.
struct TZivovaDuvFunctionInfo {
    std::string Name;  // demangled
    std::uintptr_t Start = 0;
    std::uint64_t Size = 0;
};

// A module's exported functions, sorted by Start.
class TZivovaDuvFunctionsList {
  public:
    std::size_t Count() const { return items_.size(); }
    const TZivovaDuvFunctionInfo& GetItem(std::size_t index) const { return items_[index]; }
    void Add(TZivovaDuvFunctionInfo item) { items_.push_back(std::move(item)); }
    void Sort();
    void Clear() { items_.clear(); }
    // The function with Start <= Address <= Start + Size (halving search); null when none.
    const TZivovaDuvFunctionInfo* Find(std::uintptr_t address) const;

  private:
    std::vector<TZivovaDuvFunctionInfo> items_;
};

// Module type: 0 not yet determined (a light record made during a refresh), 1 the
// program, 3 a shared object. Type 2 (a package of the original platform) has no
// counterpart here.
enum : std::uint8_t { kModuleTypeUnknown = 0, kModuleTypeProgram = 1, kModuleTypeLibrary = 3 };

// One loaded module: the program or a shared object of the process. Records are shared,
// so that a call-stack item keeps its module's record after the module list dropped it.
struct TZivovaDuvModuleInfo {
    // The lowest address the module occupies in memory.
    std::uintptr_t Handle = 0;
    // Run-time address minus link-time address.
    std::uintptr_t LoadBias = 0;
    // One past the highest address the module occupies.
    std::uintptr_t ImageEnd = 0;
    std::string FileName;
    std::string Description;
    std::string Version;
    std::uint64_t Size = 0;  // of the file
    TZivovaDuvFunctionsList Functions;
    std::uint8_t ModuleType = kModuleTypeUnknown;
    std::uint16_t DataVersion = 0;
    double LinkTime = 0;
    std::unique_ptr<TZivovaDuvModuleOptionsEx> Options;
    // Shared with the record that replaces a light one: the block of a large program is read
    // from its file once.
    std::shared_ptr<const TStoredDebugData> DebugData;
    std::unique_ptr<TELDebugInfoSource> DebugSource;
    std::time_t FileDate = 0;
    std::string Password;
    bool NamesEnciphered = false;

    bool Contains(std::uintptr_t address) const { return address >= Handle && address < ImageEnd; }
};

using TZivovaDuvModuleRef = std::shared_ptr<TZivovaDuvModuleInfo>;

// The modules list: its records sorted by handle once a refresh has run.
class TZivovaDuvModulesList {
  public:
    std::size_t Count() const { return items_.size(); }
    const TZivovaDuvModuleRef& GetItem(std::size_t index) const { return items_[index]; }
    void Add(TZivovaDuvModuleRef item) { items_.push_back(std::move(item)); }
    void Delete(std::size_t index) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void Clear() { items_.clear(); }
    void SortByHandle();
    // Index of the record with this handle, or of the record holding the address; -1 when
    // there is none.
    int IndexOfHandle(std::uintptr_t handle) const;
    int IndexOfAddress(std::uintptr_t address) const;

  private:
    std::vector<TZivovaDuvModuleRef> items_;
};

}  // namespace zivovaduv
