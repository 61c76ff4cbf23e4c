/*
 * Builds an in-memory ELF image from the sections queued by Section and EmptySection. Build works
 * on a copy of the queue, adds a section-name table as the last entry and writes the 64-byte file
 * header with a placeholder for the section-header offset. It then lays the section bytes back to
 * back, pads to 8 bytes and writes a zero null header followed by one 64-byte header per section.
 * Finally it patches the offset field. No program headers are written.
 */
#include "elf_file_writer.h"

#include "byte_writer.h"

namespace zivovaduv::fixtures {

namespace {

// Section types written into each header's type field.
constexpr uint32_t kProgBits = 1;
constexpr uint32_t kStringTable = 3;
constexpr uint32_t kNoBits = 8;

}  // namespace

TElfFileWriter& TElfFileWriter::Section(const std::string& name, std::vector<uint8_t> bytes) {
    const uint64_t size = bytes.size();
    // The size is read before bytes is moved from.
    sections_.push_back({name, std::move(bytes), kProgBits, size});
    return *this;
}

TElfFileWriter& TElfFileWriter::EmptySection(const std::string& name, uint64_t size) {
    // An empty section places nothing in the file, but its header still reports size.
    sections_.push_back({name, {}, kNoBits, size});
    return *this;
}

std::vector<uint8_t> TElfFileWriter::Build() const {
    std::vector<TSection> sections = sections_;
    // Offset 0 holds an empty name, so every real name starts at 1 or later.
    std::vector<uint8_t> names(1, 0);
    std::vector<uint32_t> nameOffsets;
    sections.push_back({".shstrtab", {}, kStringTable, 0});
    for (const TSection& section : sections) {
        nameOffsets.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), section.Name.begin(), section.Name.end());
        names.push_back(0);
    }
    // The name table's bytes are set only after every name, its own included, has been added.
    sections.back().Bytes = names;
    sections.back().Size = names.size();

    TByteWriter file;
    file.U8(0x7F);
    file.Text("ELF");
    file.U8(2);  // 64-bit
    file.U8(1);  // little-endian
    file.U8(1);  // version
    for (int pad = 0; pad < 9; ++pad) {
        file.U8(0);
    }
    file.U16(3);     // shared object
    file.U16(0x3E);  // x86-64
    file.U32(1);
    file.U64(0);  // entry
    file.U64(0);  // program headers
    // Remembered so PatchU32 can write the table offset after the section data is laid out. Only
    // the low 32 bits are patched, and the upper four bytes stay zero.
    const size_t tableOffsetField = file.Size();
    file.U64(0);   // section headers, filled in below
    file.U32(0);   // flags
    file.U16(64);  // header size
    file.U16(56);  // program header size
    file.U16(0);
    file.U16(64);  // section header size
    // The count is one more than the entries, for the leading null section. The null header shifts
    // every index by one, so the name table's index equals sections.size().
    file.U16(static_cast<uint16_t>(sections.size() + 1));
    file.U16(static_cast<uint16_t>(sections.size()));  // the name table is the last

    std::vector<uint64_t> offsets;
    for (const TSection& section : sections) {
        offsets.push_back(file.Size());
        file.Append(section.Bytes);
    }
    // Section headers start on an 8-byte boundary.
    while (file.Size() % 8 != 0) {
        file.U8(0);
    }
    const uint64_t tableOffset = file.Size();
    // Sixteen four-byte zeros fill one 64-byte header.
    for (int field = 0; field < 16; ++field) {
        file.U32(0);  // the null section
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        file.U32(nameOffsets[i]);
        file.U32(sections[i].Type);
        file.U64(0);  // flags
        file.U64(0);  // address
        file.U64(offsets[i]);
        file.U64(sections[i].Size);
        file.U32(0);  // link
        file.U32(0);  // info
        file.U64(1);  // alignment
        file.U64(0);  // entry size
    }
    file.PatchU32(tableOffsetField, static_cast<uint32_t>(tableOffset));
    return file.Bytes();
}

}  // namespace zivovaduv::fixtures
