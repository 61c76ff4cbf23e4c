#pragma once

#include <string>

#include "exception/base/debugdata/stored_data_writer.h"

namespace zivovaduv {

// The units, routines (inlined ones and split-off cold parts included) and line rows of a
// linked program or shared object, read from its DWARF data. Raises std::runtime_error when
// the file cannot be read or carries no DWARF data.
TStoredDebugModel ReadDwarfModel(const std::string& fileName);

}  // namespace zivovaduv
