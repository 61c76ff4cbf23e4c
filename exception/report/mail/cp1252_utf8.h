#pragma once

#include <string>
#include <string_view>

namespace zivovaduv {

// The library's Windows-1252 text as UTF-8, for programs that take their arguments so.
// The five bytes the code page leaves unassigned become the C1 controls of their value.
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace zivovaduv
