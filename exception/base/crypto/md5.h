#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zivovaduv {

using TMD5Digest = std::array<std::uint8_t, 16>;

// RFC 1321 MD5: the state words A, B, C, D in that order, each little-endian.
TMD5Digest MD5Digest(const void* buffer, std::size_t length);

}  // namespace zivovaduv
