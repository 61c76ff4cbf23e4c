#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exception/base/debuginfo/byte_block.h"

namespace zivovaduv {

// Where a section's bytes lie in an ELF file.
struct TElfSectionPlace {
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// Fills `out` from `offset` of the file; false when the bytes are not all there.
using TElfReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

// The section with exactly this name in a little-endian 64-bit ELF file of `fileSize`
// bytes; none when the file is no such ELF file, has no such section, the section holds no
// file bytes, or any header points outside the file.
std::optional<TElfSectionPlace> FindElfSection(uint64_t fileSize, const TElfReadAt& readAt,
                                               std::string_view name);

// The bytes of the named section of an ELF file on disk (a module's "JCLDEBUG" data).
std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& fileName,
                                                   std::string_view name);

// The named section of an ELF file mapped read-only: its pages are read when first touched.
// Only for a file that cannot change while the block lives, like the running program's,
// which the system keeps from being written.
std::optional<TByteBlock> MapElfSection(const std::string& fileName, std::string_view name);

}  // namespace zivovaduv
