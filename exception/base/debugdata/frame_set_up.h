#pragma once

#include <array>
#include <cstdint>

namespace zivovaduv {

// Whether a routine whose first bytes are Code sets up a stack frame: push rbp; mov rbp, rsp,
// or push rbx, after an optional endbr64. The lookup counts the first line of a routine that
// does not as one less, so the stored data give such a routine's first line one more.
bool CodeSetsUpFrame(const std::array<std::uint8_t, 8>& code);

}  // namespace zivovaduv
