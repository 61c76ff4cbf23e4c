#include "exception/capture/modules/modules_list.h"

#include <sys/stat.h>

#include <mutex>
#include <set>
#include <span>

#include "exception/base/debugdata/stored_data_format.h"
#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/options/site_settings.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/paths.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/modules/loaded_modules.h"
#include "exception/capture/modules/module_exports.h"
#include "exception/capture/modules/module_texts.h"
#include "exception/capture/threads/locked_section.h"

namespace zivovaduv {

namespace {

struct TGlobalModules {
    std::recursive_mutex Lock;
    TZivovaDuvModulesList List;
    bool Refreshing = false;
    // The loader's generation the list was last checked against.
    std::pair<unsigned long long, unsigned long long> Generation{0, 0};
};

TGlobalModules& Global() {
    static TGlobalModules* modules = new TGlobalModules;  // lives until the process ends
    return *modules;
}

// The running program's stored data are mapped from the file it runs from, which cannot be
// written while it runs; a library's are read, as its file may change once it is unloaded.
std::optional<TByteBlock> StoredBlock(const std::string& fileName, bool isProgram) {
    if (isProgram) {
        return MapElfSection("/proc/self/exe", kStoredDataSection);
    }
    auto bytes = ReadElfSection(fileName, kStoredDataSection);
    return bytes ? std::optional(TByteBlock(std::move(*bytes))) : std::nullopt;
}

// The program's stored data looked at once already by the library's start; the process reads
// them once.
std::mutex offerLock;
std::unique_ptr<TStoredDebugData>& OfferedProgramData() {
    static auto* offered = new std::unique_ptr<TStoredDebugData>;
    return *offered;
}

// Support reads in the library's log what the site's settings changed and which of their lines
// were ignored, once per module: a module's record is made again when it is looked at in full.
bool FirstSettingsOf(const std::string& fileName) {
    static std::mutex lock;
    static auto* logged = new std::set<std::string>;  // lives until the process ends
    std::lock_guard guard(lock);
    return logged->insert(fileName).second;
}

// Known: the data of the module's light record, which the full record takes over.
void LoadStoredData(TZivovaDuvModuleInfo& module, bool isProgram,
                    std::shared_ptr<const TStoredDebugData> known) {
    module.DebugData = std::move(known);
    if (!module.DebugData && isProgram) {
        std::lock_guard guard(offerLock);
        module.DebugData = std::move(OfferedProgramData());
    }
    if (!module.DebugData) {
        if (auto block = StoredBlock(module.FileName, isProgram)) {
            if (auto data = TStoredDebugData::Parse(std::move(*block))) {
                module.DebugData = std::make_unique<TStoredDebugData>(std::move(*data));
            }
        }
    }
    if (!module.DebugData) {
        module.DataVersion = kZivovaDuvDataVersion;
        return;
    }
    const TStoredDebugData& data = *module.DebugData;
    module.DataVersion = data.DataVersion();
    module.LinkTime = data.LinkTime();
    module.NamesEnciphered = data.NamesEnciphered();
    module.Password = data.PassPhrase();
    if (!data.OptionsImage().empty()) {
        try {
            module.Options->LoadFromStream(data.OptionsImage(), data.DataVersion());
        } catch (const std::exception&) {
            // Damaged options leave the defaults; the debug data stay usable.
        }
        const std::vector<TSiteSettingVerdict> verdicts =
            ApplySiteSettingsFile(*module.Options, kZivovaDuvIniFile, module.FileName);
        if (FirstSettingsOf(module.FileName)) {
            for (const TSiteSettingVerdict& verdict : verdicts) {
                WriteLibraryLogLine(
                    SiteSettingLogText(kZivovaDuvIniFile, module.FileName, verdict));
            }
        }
    }
}

TZivovaDuvModuleRef MakeRecord(const TLoadedModule& loaded, bool light,
                               std::shared_ptr<const TStoredDebugData> known = nullptr) {
    auto module = std::make_shared<TZivovaDuvModuleInfo>();
    module->Handle = loaded.Handle;
    module->LoadBias = loaded.LoadBias;
    module->ImageEnd = loaded.End;
    module->FileName = loaded.FileName;
    struct stat status {};
    if (stat(module->FileName.c_str(), &status) == 0) {
        module->FileDate = status.st_mtime;
        module->Size = static_cast<std::uint64_t>(status.st_size);
    }
    GetFileVersionInfoText(module->FileName, module->Description, module->Version);
    if (!light) {
        if (!loaded.IsProgram) {
            ReadModuleExports(module->FileName, module->LoadBias, module->Functions);
        }
        module->ModuleType = loaded.IsProgram ? kModuleTypeProgram : kModuleTypeLibrary;
    }
    module->Options = std::make_unique<TZivovaDuvModuleOptionsEx>(module->FileName, false);
    LoadStoredData(*module, loaded.IsProgram, std::move(known));
    if (!module->DebugData && !light) {
        CreateDebugInfoSource(module->Handle, module->FileName, module->DebugSource);
    }
    return module;
}

// Drops the records of modules that are no longer loaded where they were.
void DropUnloaded(TGlobalModules& global, const std::vector<TLoadedModule>& loaded) {
    const auto isLoaded = [&loaded](const TZivovaDuvModuleInfo& module) {
        for (const TLoadedModule& candidate : loaded) {
            if (candidate.Handle == module.Handle && candidate.FileName == module.FileName) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = global.List.Count(); i-- > 0;) {
        if (!isLoaded(*global.List.GetItem(i))) {
            global.List.Delete(i);
        }
    }
}

// A module unloaded since the last look leaves the list before a lookup could give its
// record for an address that another module now occupies.
void DropUnloadedWhenChanged(TGlobalModules& global) {
    const auto generation = LoaderGeneration();
    if (generation != global.Generation) {
        DropUnloaded(global, LoadedModules());
        global.Generation = generation;
    }
}

// Registers the module; known: stored data already read from its file. The list is the
// library's own: its records are no leak of the program, whichever of its calls made them.
bool RegisterModuleWith(std::uintptr_t handle, std::shared_ptr<const TStoredDebugData> known) {
    if (handle == 0) {
        return false;
    }
    TUnwatchedAllocations unwatched;
    const auto loaded = LoadedModuleByHandle(handle);
    if (!loaded) {
        return false;
    }
    TGlobalModules& global = Global();
    TLockedSection lock(global.Lock);
    global.List.Add(MakeRecord(*loaded, global.Refreshing, std::move(known)));
    return true;
}

}  // namespace

void OfferProgramStoredData(TStoredDebugData data) {
    std::lock_guard guard(offerLock);
    OfferedProgramData() = std::make_unique<TStoredDebugData>(std::move(data));
}

TZivovaDuvModulesList ModulesListSnapshot() {
    TLockedSection lock(Global().Lock);
    return Global().List;
}

void RefreshModulesList() {
    TUnwatchedAllocations unwatched;
    TGlobalModules& global = Global();
    TLockedSection lock(global.Lock);
    const std::vector<TLoadedModule> loaded = LoadedModules();
    global.Generation = LoaderGeneration();
    DropUnloaded(global, loaded);
    global.Refreshing = true;
    for (const TLoadedModule& module : loaded) {
        if (global.List.IndexOfHandle(module.Handle) < 0) {
            global.List.Add(MakeRecord(module, true));
        }
    }
    global.List.SortByHandle();
    global.Refreshing = false;
}

TZivovaDuvModuleRef FindModuleInfo(std::uintptr_t handle) {
    if (handle == 0) {
        return nullptr;
    }
    TGlobalModules& global = Global();
    TLockedSection lock(global.Lock);
    DropUnloadedWhenChanged(global);
    int index = global.List.IndexOfHandle(handle);
    std::shared_ptr<const TStoredDebugData> known;
    if (index >= 0 && global.List.GetItem(index)->ModuleType == kModuleTypeUnknown &&
        !global.Refreshing) {
        known = global.List.GetItem(index)->DebugData;
        global.List.Delete(static_cast<std::size_t>(index));
        index = -1;
    }
    if (index < 0) {
        if (!RegisterModuleWith(handle, std::move(known))) {
            return nullptr;
        }
        index = global.List.IndexOfHandle(handle);
    }
    return index >= 0 ? global.List.GetItem(static_cast<std::size_t>(index)) : nullptr;
}

TZivovaDuvModuleRef FindModuleInfoByAddr(std::uintptr_t address) {
    {
        TGlobalModules& global = Global();
        TLockedSection lock(global.Lock);
        DropUnloadedWhenChanged(global);
        const int index = global.List.IndexOfAddress(address);
        if (index >= 0 && global.List.GetItem(index)->ModuleType != kModuleTypeUnknown) {
            return global.List.GetItem(static_cast<std::size_t>(index));
        }
    }
    const auto loaded = LoadedModuleAt(address);
    return loaded ? FindModuleInfo(loaded->Handle) : nullptr;
}

}  // namespace zivovaduv
