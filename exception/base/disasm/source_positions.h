// What the assembler dump asks of the debug information: the routine and source line of an
// address, and the class of an object an address holds.
#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv {

struct TSourcePosition {
    uint64_t Address = 0;  // start of the routine found
    std::string UnitName;  // with its extension, e.g. "Pedidos.pas"
    std::string ClassName;
    std::string ProcName;
    uint32_t Line = 0;  // 0 when there is none
    uint32_t LineOffset = 0;
};

class TSourcePositions {
  public:
    virtual ~TSourcePositions() = default;
    // True when something beyond the module is known about Address.
    virtual bool GetSourceInfo(uint64_t Address, TSourcePosition& Info) const = 0;
    // The class name of the valid object stored at Address; empty when there is none.
    virtual std::string ObjectClassName(uint64_t Address) const = 0;
};

}  // namespace zivovaduv
