#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exception/capture/stack/address_info.h"

namespace zivovaduv {

// Resolves an address to its module, unit, class, routine and line: from the module's
// stored debug data, else from its debug-information source (map file, TD32 or JCL data),
// else from its exported functions. True when something beyond the module was found; never
// raises for a bad address.
bool GetSourceInfo(std::uintptr_t address, std::uint32_t threadId, TZivovaDuvAddressInfo& info,
                   bool flag2, bool flag1);

// The items of an address as a debugger lists them: what GetSourceInfo gives, then, for code
// the compiler inlined, each routine it was inlined into, innermost first, at the line of the
// call there. The routines further out carry the first item's module and thread and
// neither flag.
std::vector<TZivovaDuvAddressInfo> GetSourceItems(std::uintptr_t address, std::uint32_t threadId,
                                                  bool flag2, bool flag1);

// Lines from a routine's first line to Line, never negative. The first line counts one less
// for "Finalization", and for any routine but "Initialization" whose code does not start
// by setting up a frame (push rbp; mov rbp, rsp, or push rbx; after an endbr64); a routine
// without a name has offset 0.
std::uint32_t LineOffset(std::uint32_t line, std::uint32_t firstLine, std::string_view procName,
                         std::uintptr_t routineStart);

// Class and routine of a dotted routine name from a debug-information source: "A.B.C"
// gives class B, routine C; "A" routine A; "A.B" routine B with class A unless A is the
// unit's own name (without extension, any case).
void SplitSourceRoutineName(std::string_view name, std::string_view unitName,
                            TZivovaDuvAddressInfo& info);

// Fills unit, class and routine from an exported function's name; false when the name
// gives none.
bool FillFromFunctionName(std::string_view name, TZivovaDuvAddressInfo& info);

}  // namespace zivovaduv
