/*
 * Reads the eight bytes of program code at an address straight from the ELF file. It walks the
 * sections until an executable PROGBITS section holds all eight bytes.
 */
#include "tools/debugdata/code_bytes.h"

#include <cstring>

namespace zivovaduv {

std::optional<std::array<std::uint8_t, 8>> TCodeBytes::At(Dwarf_Addr address) const {
    std::array<std::uint8_t, 8> code{};
    Elf_Scn* section = nullptr;
    while (elf_ != nullptr && (section = elf_nextscn(elf_, section)) != nullptr) {
        GElf_Shdr header;
        // A section must hold all eight bytes: with a section at 0x1000 of size 0x10, 0x1008 is
        // read but 0x1009 is skipped.
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_PROGBITS ||
            (header.sh_flags & SHF_EXECINSTR) == 0 || address < header.sh_addr ||
            address + code.size() > header.sh_addr + header.sh_size) {
            continue;
        }
        const Elf_Data* data = elf_getdata(section, nullptr);
        const std::size_t at = address - header.sh_addr;
        if (data == nullptr || data->d_buf == nullptr || at + code.size() > data->d_size) {
            // A matching section without enough data ends the search instead of trying the next
            // section.
            return std::nullopt;
        }
        std::memcpy(code.data(), static_cast<const std::uint8_t*>(data->d_buf) + at, code.size());
        return code;
    }
    return std::nullopt;
}

}  // namespace zivovaduv
