#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zivovaduv {

// A call instruction of x86-64 that ends right before a return address.
struct TCallSite {
    enum TForm : std::uint8_t {
        Relative,     // E8 and a 32-bit displacement from the return address
        RipIndirect,  // FF 15: through the pointer at the return address plus a displacement
        Indirect,     // any other FF /2 form: through a register or memory
    };
    unsigned Length = 0;
    TForm Form = Indirect;
    std::int32_t Displacement = 0;  // of the relative and RIP-relative forms
};

// The call, if any, whose encoding ends exactly at the end of the eight bytes before a
// return address. Indirect calls are taken with their optional REX prefix and at the true
// length of their ModRM, SIB and displacement bytes, so no byte pattern is read at a length
// the processor would not.
std::optional<TCallSite> RecogniseCallSite(const std::array<std::uint8_t, 8>& before);

}  // namespace zivovaduv
