/*
 * Finds a named section in a 64-bit little-endian ELF file through a caller-given read function,
 * checking each offset and size it uses against the file size before reading. FindElfSection reads
 * the file header, then the whole section-header table, then one span of the section-name table
 * large enough for every candidate name. ReadElfSection copies the section's bytes and
 * MapElfSection maps them.
 */
#include "exception/base/debuginfo/elf_section.h"

#include <algorithm>
#include <array>

#include "exception/base/debuginfo/byte_reader.h"
#include "exception/base/debuginfo/module_files.h"

namespace zivovaduv {

namespace {

constexpr size_t kFileHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint32_t kNoBitsType = 8;
constexpr std::array<uint8_t, 4> kMagic = {0x7F, 'E', 'L', 'F'};

struct TSectionHeader {
    uint32_t NameOffset;
    uint32_t Type;
    TElfSectionPlace Place;
};

// Written as a subtraction so that a huge offset plus size cannot wrap past the file size.
bool Fits(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

std::optional<TElfSectionPlace> FindElfSection(uint64_t fileSize, const TElfReadAt& readAt,
                                               std::string_view name) {
    std::array<uint8_t, kFileHeaderSize> fileHeader{};
    if (!Fits(0, fileHeader.size(), fileSize) || !readAt(0, fileHeader) ||
        !std::equal(kMagic.begin(), kMagic.end(), fileHeader.begin()) ||
        fileHeader[4] != kClass64 || fileHeader[5] != kLittleEndian) {
        return std::nullopt;
    }
    TByteReader fields(fileHeader);
    // Standard ELF header fields: the section-header table's offset, then each entry's size, the
    // entry count and the index of the section holding the section names.
    const uint64_t tableOffset = fields.Seek(0x28).U64();
    const uint16_t entrySize = fields.Seek(0x3A).U16();
    const uint16_t entryCount = fields.U16();
    const uint16_t namesIndex = fields.U16();
    const uint64_t tableSize = uint64_t{entrySize} * entryCount;
    // An entry must be at least 64 bytes to hold the fields read below; with no entries the
    // names-index test fails.
    if (entrySize < kSectionHeaderSize || namesIndex >= entryCount ||
        !Fits(tableOffset, tableSize, fileSize)) {
        return std::nullopt;
    }
    std::vector<uint8_t> table(static_cast<size_t>(tableSize));
    if (!readAt(tableOffset, table)) {
        return std::nullopt;
    }
    // Reads one header from the table copy, stepping by the file's own entry size; 16 bytes of
    // flags and address are skipped to reach the section's file offset and size.
    const auto section = [&](uint16_t index) {
        TByteReader entry(table);
        entry.Seek(uint64_t{index} * entrySize);
        const uint32_t nameOffset = entry.U32();
        const uint32_t type = entry.U32();
        entry.Skip(16);
        const uint64_t offset = entry.U64();
        const uint64_t size = entry.U64();
        return TSectionHeader{nameOffset, type, TElfSectionPlace{offset, size}};
    };
    const TElfSectionPlace names = section(namesIndex).Place;
    if (!Fits(names.Offset, names.Size, fileSize)) {
        return std::nullopt;
    }
    // The name and its terminating zero.
    std::vector<uint8_t> wanted(name.begin(), name.end());
    wanted.push_back(0);
    // The names the headers point at are read at once, not with a read for each section:
    // every loaded library is looked at during the program's start.
    uint64_t namesUsed = 0;
    for (uint16_t index = 0; index < entryCount; ++index) {
        namesUsed = std::max(namesUsed, uint64_t{section(index).NameOffset} + wanted.size());
    }
    std::vector<uint8_t> nameBytes(static_cast<size_t>(std::min(namesUsed, names.Size)));
    if (!readAt(names.Offset, nameBytes)) {
        return std::nullopt;
    }
    for (uint16_t index = 0; index < entryCount; ++index) {
        const TSectionHeader header = section(index);
        // Matching the terminating zero too keeps a longer name that shares the prefix from
        // matching. The first match is final, so a match whose bytes lie outside the file gives
        // none.
        if (header.Type == kNoBitsType ||
            !Fits(header.NameOffset, wanted.size(), nameBytes.size()) ||
            !std::equal(wanted.begin(), wanted.end(), nameBytes.begin() + header.NameOffset)) {
            continue;
        }
        const TElfSectionPlace place = header.Place;
        return Fits(place.Offset, place.Size, fileSize) ? std::optional(place) : std::nullopt;
    }
    return std::nullopt;
}

namespace {

std::optional<TElfSectionPlace> FindFileSection(const TFileReader& file, std::string_view name) {
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return FindElfSection(
        file.Size(),
        [&file](uint64_t offset, std::span<uint8_t> out) { return file.ReadAt(offset, out); },
        name);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& fileName,
                                                   std::string_view name) {
    const TFileReader file(fileName);
    const auto place = FindFileSection(file, name);
    if (!place) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(place->Size));
    if (!file.ReadAt(place->Offset, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<TByteBlock> MapElfSection(const std::string& fileName, std::string_view name) {
    const TFileReader file(fileName);
    const auto place = FindFileSection(file, name);
    if (!place) {
        return std::nullopt;
    }
    return TByteBlock::MapFile(file.Descriptor(), place->Offset, place->Size);
}

}  // namespace zivovaduv
