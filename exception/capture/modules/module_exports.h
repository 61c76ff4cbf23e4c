#pragma once

#include <cstdint>
#include <string>

#include "exception/capture/modules/module_info.h"

namespace zivovaduv {

// Fills the list with the functions a shared object exports (its dynamic symbol table, which
// strip keeps), demangled, at their run-time addresses, sorted.
void ReadModuleExports(const std::string& fileName, std::uintptr_t loadBias,
                       TZivovaDuvFunctionsList& functions);

}  // namespace zivovaduv
