#include "exception/capture/stack/call_site.h"

#include <cstring>

namespace zivovaduv {

namespace {

std::int32_t Displacement32(const std::uint8_t* bytes) {
    std::int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Length of an FF /2 call from its ModRM byte on (ModRM, SIB and displacement), given the
// bytes that follow the ModRM; 0 when the ModRM is not a call's.
unsigned IndirectCallLength(std::uint8_t modrm, const std::uint8_t* rest, unsigned available) {
    if (((modrm >> 3) & 7) != 2) {
        return 0;
    }
    const unsigned mod = modrm >> 6;
    const unsigned rm = modrm & 7;
    if (mod == 3) {
        return 1;
    }
    unsigned length = 1;
    bool baseless = false;
    if (rm == 4) {
        if (available < 1) {
            return 0;
        }
        baseless = (rest[0] & 7) == 5 && mod == 0;
        length += 1;
    }
    if (mod == 1) {
        length += 1;
    } else if (mod == 2 || (mod == 0 && (rm == 5 || baseless))) {
        length += 4;
    }
    return length;
}

}  // namespace

std::optional<TCallSite> RecogniseCallSite(const std::array<std::uint8_t, 8>& before) {
    if (before[3] == 0xE8) {
        return TCallSite{5, TCallSite::Relative, Displacement32(&before[4])};
    }
    // Shortest first: a wrong guess then still points into the true call instruction. A REX
    // byte right before the opcode belongs to it (registers r8 to r15).
    for (unsigned length = 2; length < before.size(); ++length) {
        const unsigned at = static_cast<unsigned>(before.size()) - length;
        if (before[at] != 0xFF) {
            continue;
        }
        const std::uint8_t modrm = before[at + 1];
        // A two-byte call has no byte after its ModRM: the pointer is then the end of the
        // array, which indexing may not give.
        const unsigned tail = IndirectCallLength(modrm, before.data() + at + 2, length - 2);
        if (tail == 0 || 1 + tail != length) {
            continue;
        }
        const unsigned prefixed = at > 0 && (before[at - 1] & 0xF0) == 0x40 ? length + 1 : length;
        if (modrm == 0x15) {
            return TCallSite{prefixed, TCallSite::RipIndirect, Displacement32(&before[4])};
        }
        return TCallSite{prefixed, TCallSite::Indirect, 0};
    }
    return std::nullopt;
}

}  // namespace zivovaduv
