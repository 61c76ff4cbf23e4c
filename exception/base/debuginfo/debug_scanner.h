#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv {

// A routine name, or a source line, with the distance of the asked code offset from the
// routine's start or from the line's first byte.
struct TELProcAtAddr {
    std::string Name;
    uint32_t Offset = 0;
};

struct TELLineAtAddr {
    uint32_t Line = 0;
    uint32_t Offset = 0;
};

// Lookups by code offset (the distance of an address from the start of the module's code)
// that every kind of debug data answers: map file, TD32 data and JCL data.
class TELDebugScanner {
  public:
    virtual ~TELDebugScanner() = default;

    // Unit (module) that holds the offset; empty when none does.
    virtual std::string ModuleNameFromAddr(uint32_t va) const = 0;
    // Routine that holds the offset; empty name and offset 0 when none does.
    virtual TELProcAtAddr ProcNameFromAddr(uint32_t va) const = 0;
    // Source line of the offset; line 0 when none is known.
    virtual TELLineAtAddr LineNumberFromAddr(uint32_t va) const = 0;
    // Source file of the offset; empty when none is known.
    virtual std::string SourceNameFromAddr(uint32_t va) const = 0;
};

}  // namespace zivovaduv
