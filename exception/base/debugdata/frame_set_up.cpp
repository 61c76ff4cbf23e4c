/*
 * Recognizes a frame-setting routine start from its first eight code bytes, after skipping one
 * optional four-byte prefix.
 */
#include "exception/base/debugdata/frame_set_up.h"

#include <cstring>

namespace zivovaduv {

bool CodeSetsUpFrame(const std::array<std::uint8_t, 8>& code) {
    std::size_t at = 0;
    if (code[0] == 0xF3 && code[1] == 0x0F && code[2] == 0x1E && code[3] == 0xFA) {
        at = 4;
    }
    return code[at] == 0x53 || std::memcmp(code.data() + at, "\x55\x48\x89\xE5", 4) == 0;
}

}  // namespace zivovaduv
