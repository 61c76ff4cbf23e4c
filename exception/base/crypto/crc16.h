#pragma once

#include <cstdint>
#include <string_view>

namespace zivovaduv {

// CCITT polynomial 0x1021, most significant bit first, initial value 0 and no final XOR. The
// exception identifier is this value of a text made from the call stack, so it must never
// change between versions.
std::uint16_t CRC16(std::string_view text);

}  // namespace zivovaduv
