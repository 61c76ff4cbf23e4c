/*
 * Resolves a code address to its module, unit, class, routine and line by trying three sources in
 * turn: the module's stored debug data, then its debug-information source, then the name of the
 * module's function that covers the address. ResolveSource resets the item and records the address
 * looked up, the module, the thread and the flags, then lets the first source that succeeds fill
 * in the names. Kind records how far resolution got. Only the stored data also yields the outer
 * routines of inlined code, which GetSourceItems appends after the first item.
 */
#include "exception/capture/stack/source_info.h"

#include <array>
#include <vector>

#include "exception/base/debugdata/frame_set_up.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/modules/modules_list.h"

namespace zivovaduv {

namespace {

// SafeRead lets an unmapped routine start give false instead of a fault.
bool StartsWithFrameSetUp(std::uintptr_t start) {
    std::array<std::uint8_t, 8> code{};
    return SafeRead(reinterpret_cast<const void*>(start), code.data(), code.size()) &&
           CodeSetsUpFrame(code);
}

// "A.B.C" gives A, B, C; a name without dots gives one part, and "A..B" gives an empty middle
// part.
std::vector<std::string> SplitDots(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = name.find('.', start)) != std::string_view::npos;) {
        parts.emplace_back(name.substr(start, dot - start));
        start = dot + 1;
    }
    parts.emplace_back(name.substr(start));
    return parts;
}

// Example: "Forms.TForm.Show" gives unit "Forms.pas", class "TForm", routine "Show". On any other
// part count the three names are left cleared and Kind is unchanged.
bool FillFromDottedName(std::string_view name, TZivovaDuvAddressInfo& info) {
    const std::vector<std::string> parts = SplitDots(name);
    info.UnitName.clear();
    info.ClassName.clear();
    info.ProcName.clear();
    if (parts.size() == 2) {
        info.UnitName = parts[0] + ".pas";
        info.ProcName = parts[1];
    } else if (parts.size() == 3) {
        info.UnitName = parts[0] + ".pas";
        info.ClassName = parts[1];
        info.ProcName = parts[2];
    } else {
        return false;
    }
    info.Kind = kAddressUnit;
    return true;
}

void FillFromLocation(const TZivovaDuvModuleInfo& module, const TStoredLocation& location,
                      TZivovaDuvAddressInfo& info) {
    info.Kind = kAddressLine;
    // The stored routine start is relative to the module, so the load bias is added. LineOffset
    // then inspects the code at this loaded address.
    info.Address = module.LoadBias + location.RoutineStart;
    info.UnitName = location.UnitName;
    info.ClassName = location.ClassName;
    info.ProcName = location.ProcName;
    info.Line = location.Line;
    info.LineOffset = LineOffset(info.Line, location.FirstLine, info.ProcName, info.Address);
}

// The routines further out when the code was inlined.
bool FillFromStoredData(const TZivovaDuvModuleInfo& module, std::uintptr_t address,
                        TZivovaDuvAddressInfo& info,
                        std::vector<TZivovaDuvAddressInfo>* inlinedInto = nullptr) {
    // Stored data is keyed by the address less the load bias; on a miss Info is untouched.
    const auto location = module.DebugData->Lookup(address - module.LoadBias);
    if (!location) {
        return false;
    }
    FillFromLocation(module, *location, info);
    if (inlinedInto != nullptr) {
        for (const TStoredLocation& outer : location->InlinedInto) {
            TZivovaDuvAddressInfo item;
            // Outer items carry neither flag, and their LookedUp stays 0.
            item.Module = info.Module;
            item.ThreadID = info.ThreadID;
            FillFromLocation(module, outer, item);
            inlinedInto->push_back(std::move(item));
        }
    }
    return true;
}

bool FillFromDebugSource(const TZivovaDuvModuleInfo& module, std::uintptr_t address,
                         TZivovaDuvAddressInfo& info) {
    // Unlike the stored data, the debug source is asked with the loaded address; a location
    // without a routine name counts as a miss.
    const auto location = module.DebugSource->GetLocationInfo(address);
    if (!location || location->ProcedureName.empty()) {
        return false;
    }
    info.Address = location->Address;
    // The path is dropped.
    info.UnitName =
        ExtractFileName(location->SourceName.empty() ? location->UnitName : location->SourceName);
    SplitSourceRoutineName(location->ProcedureName, info.UnitName, info);
    if (!info.ProcName.empty() && info.ProcName[0] == '@') {
        info.ProcName[0] = '_';
    }
    info.Line = location->Line;
    info.LineOffset = location->LineOffset;
    info.Kind = info.Line != 0           ? kAddressLine
                : !info.UnitName.empty() ? kAddressUnit
                : !info.ProcName.empty() ? kAddressRoutine
                : info.Module != nullptr ? kAddressModule
                                         : kAddressUnknown;
    return true;
}

}  // namespace

std::uint32_t LineOffset(std::uint32_t line, std::uint32_t firstLine, std::string_view procName,
                         std::uintptr_t routineStart) {
    if (procName.empty()) {
        return 0;
    }
    std::int64_t first = firstLine;
    if (procName == "Finalization" ||
        (procName != "Initialization" && !StartsWithFrameSetUp(routineStart))) {
        --first;
    }
    const std::int64_t offset = static_cast<std::int64_t>(line) - first;
    return offset < 0 ? 0 : static_cast<std::uint32_t>(offset);
}

// ProcName is always set. With three or more dots the class is the text between the first two and
// the routine is everything after the second, so "A.B.C.D" gives class B and routine "C.D".
void SplitSourceRoutineName(std::string_view name, std::string_view unitName,
                            TZivovaDuvAddressInfo& info) {
    const std::size_t firstDot = name.find('.');
    const std::size_t secondDot =
        firstDot == std::string_view::npos ? firstDot : name.find('.', firstDot + 1);
    info.ClassName.clear();
    if (firstDot == std::string_view::npos) {
        info.ProcName = std::string(name);
    } else if (secondDot == std::string_view::npos) {
        const std::string_view first = name.substr(0, firstDot);
        info.ProcName = std::string(name.substr(firstDot + 1));
        const std::string unitStem = ChangeFileExt(unitName, "");
        if (!SameText(first, unitStem)) {
            info.ClassName = std::string(first);
        }
    } else {
        info.ClassName = std::string(name.substr(firstDot + 1, secondDot - firstDot - 1));
        info.ProcName = std::string(name.substr(secondDot + 1));
    }
}

// Example of the first form: "@Forms@TForm@Show$qqrv" is cut at '$', loses its leading '@' and
// becomes "Forms.TForm.Show". In that form only the first "@@" becomes '_'.
bool FillFromFunctionName(std::string_view name, TZivovaDuvAddressInfo& info) {
    if (name.size() >= 2 && name[0] == '@' && name[1] != '$') {
        std::string text(name.substr(0, name.find('$')));
        if (!text.empty() && text.back() == '@') {
            text.pop_back();
        }
        text.erase(0, 1);
        const std::size_t twin = text.find("@@");
        if (twin != std::string::npos) {
            text = text.substr(0, twin) + "_" + text.substr(twin + 2);
        }
        for (char& c : text) {
            if (c == '@') {
                c = '.';
            }
        }
        return FillFromDottedName(text, info);
    }
    // A dotted name is cut at its first '@'; if it then has neither two nor three parts the result
    // is false and it is not taken as a plain routine.
    if (!name.empty() && name[0] != '@' && name.find('.') != std::string_view::npos) {
        return FillFromDottedName(name.substr(0, name.find('@')), info);
    }
    // Empty names, names starting with '?', and "@$" names fall through to false.
    if (!name.empty() && name[0] != '?' && name[0] != '@') {
        info.UnitName.clear();
        info.ClassName.clear();
        info.ProcName = std::string(name);
        info.Kind = kAddressRoutine;
        return true;
    }
    return false;
}

namespace {

bool ResolveSource(std::uintptr_t address, std::uint32_t threadId, TZivovaDuvAddressInfo& info,
                   bool flag2, bool flag1, std::vector<TZivovaDuvAddressInfo>* inlinedInto) {
    // Resetting first keeps no field from an earlier use of Info.
    info = TZivovaDuvAddressInfo();
    info.LookedUp = address;
    info.Module = FindModuleInfoByAddr(address);
    info.ThreadID = threadId;
    info.Flag1 = flag1 ? 1 : 0;
    info.Flag2 = flag2 ? 1 : 0;
    const TZivovaDuvModuleInfo* module = info.Module.get();
    if (module != nullptr && module->DebugData &&
        FillFromStoredData(*module, address, info, inlinedInto)) {
        return true;
    }
    if (module != nullptr && module->DebugSource && FillFromDebugSource(*module, address, info)) {
        return true;
    }
    info.Kind = kAddressUnknown;
    info.Address = address;
    info.Line = 0;
    // No module: Kind stays unknown.
    if (module == nullptr) {
        return false;
    }
    // A module without a covering function still reports the module, but the result is false.
    info.Kind = kAddressModule;
    const TZivovaDuvFunctionInfo* function = module->Functions.Find(address);
    if (function == nullptr) {
        return false;
    }
    return FillFromFunctionName(function->Name, info);
}

}  // namespace

bool GetSourceInfo(std::uintptr_t address, std::uint32_t threadId, TZivovaDuvAddressInfo& info,
                   bool flag2, bool flag1) {
    return ResolveSource(address, threadId, info, flag2, flag1, nullptr);
}

std::vector<TZivovaDuvAddressInfo> GetSourceItems(std::uintptr_t address, std::uint32_t threadId,
                                                  bool flag2, bool flag1) {
    // The first item is always present, even when nothing was resolved.
    std::vector<TZivovaDuvAddressInfo> items(1);
    std::vector<TZivovaDuvAddressInfo> inlinedInto;
    ResolveSource(address, threadId, items.front(), flag2, flag1, &inlinedInto);
    items.insert(items.end(), std::make_move_iterator(inlinedInto.begin()),
                 std::make_move_iterator(inlinedInto.end()));
    return items;
}

}  // namespace zivovaduv
