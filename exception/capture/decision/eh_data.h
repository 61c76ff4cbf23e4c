#pragma once

#include <unwind.h>

#include <cstdint>

// Reading the compiler's exception-handling data (.eh_frame and the language-specific data
// area) that the handled decision needs beyond what the unwinder's public calls give.
namespace zivovaduv {

using TPersonalityRoutine = _Unwind_Reason_Code (*)(int version, _Unwind_Action actions,
                                                    std::uint64_t exceptionClass,
                                                    _Unwind_Exception* exception,
                                                    _Unwind_Context* context);

// The personality routine of the code at Pc (an address inside the function, not a return
// address), or null when its frame description names none.
TPersonalityRoutine FindPersonality(std::uintptr_t pc) noexcept;

// True when entry Filter (a positive selector) of the type table of Lsda is a catch-all
// clause, i.e. holds no type.
bool IsCatchAllFilter(const std::uint8_t* lsda, std::intptr_t filter) noexcept;

}  // namespace zivovaduv
