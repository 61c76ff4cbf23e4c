#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exception/capture/modules/module_info.h"

namespace zivovaduv {

// What is known about an address: nothing, its module, its routine, its unit, its line.
enum : std::uint8_t {
    kAddressUnknown = 0,
    kAddressModule = 1,
    kAddressRoutine = 2,
    kAddressUnit = 3,
    kAddressLine = 4,
};

// The leak whose call stack an item of the leak report begins.
struct TLeakMark {
    std::string TypeName;  // "Data" for plain memory blocks
    std::uint64_t TotalSize = 0;
    std::uint32_t Count = 0;
};

// One call-stack item, or any address resolved to its source. Names are kept whole: C++
// names with their scopes and parameters are longer than the report's columns, and the
// report cuts them to its own widths.
struct TZivovaDuvAddressInfo {
    std::uint8_t Kind = kAddressUnknown;
    TZivovaDuvModuleRef Module;
    std::uint32_t ThreadID = 0;
    std::uint8_t Flag1 = 0;  // raised here
    std::uint8_t Flag2 = 0;  // first item of its thread
    std::uint8_t LeakItem = 0;
    // The start of the routine found, else the address looked up.
    std::uintptr_t Address = 0;
    // The address looked up: in a call stack the call's place, the one Line names. The report
    // shows it, so that addr2line on it gives the line the report shows.
    std::uintptr_t LookedUp = 0;
    std::string UnitName;
    std::string ClassName;
    std::string ProcName;
    std::uint32_t Line = 0;
    std::uint32_t LineOffset = 0;
    std::optional<TLeakMark> Leak;
};

inline bool HasDebugInfo(const TZivovaDuvAddressInfo& info) {
    return info.Kind >= kAddressRoutine && info.Kind <= kAddressLine;
}

}  // namespace zivovaduv
