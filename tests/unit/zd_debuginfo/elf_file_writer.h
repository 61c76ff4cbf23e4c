#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zivovaduv::fixtures {

// Writes a little-endian 64-bit ELF file holding nothing but named sections: the file
// header, the sections' bytes, the section-name table and the section headers.
class TElfFileWriter {
  public:
    TElfFileWriter& Section(const std::string& name, std::vector<uint8_t> bytes);
    // A section that occupies no file bytes (like ".bss").
    TElfFileWriter& EmptySection(const std::string& name, uint64_t size);

    std::vector<uint8_t> Build() const;

  private:
    struct TSection {
        std::string Name;
        std::vector<uint8_t> Bytes;
        uint32_t Type;
        uint64_t Size;
    };
    std::vector<TSection> sections_;
};

}  // namespace zivovaduv::fixtures
