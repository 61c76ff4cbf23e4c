#pragma once

#include <string>
#include <string_view>

namespace zivovaduv {

// A demangled C++ name split at its last "::" outside brackets: "ns::TOrder::Post(int)"
// gives the class "ns::TOrder" and the routine "Post(int)"; "main" has no class. Joining
// them again with "::" gives the name back unchanged.
struct TQualifiedName {
    std::string ClassName;
    std::string ProcName;
};

TQualifiedName SplitQualifiedName(std::string_view name);

}  // namespace zivovaduv
