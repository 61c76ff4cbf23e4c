/*
 * Gathers the function symbols of every symbol table into a map from start address to end address
 * and name. At then finds the symbol whose range holds an address.
 */
#include "tools/debugdata/function_symbols.h"

namespace zivovaduv {

TFunctionSymbols::TFunctionSymbols(Elf* elf) {
    Elf_Scn* section = nullptr;
    while (elf != nullptr && (section = elf_nextscn(elf, section)) != nullptr) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_SYMTAB) {
            continue;
        }
        Elf_Data* data = elf_getdata(section, nullptr);
        // An entry size of zero gives a count of zero, so such a table adds nothing.
        const std::size_t count = header.sh_entsize ? header.sh_size / header.sh_entsize : 0;
        for (std::size_t i = 0; data != nullptr && i < count; ++i) {
            GElf_Sym symbol;
            if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr ||
                GELF_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0) {
                continue;
            }
            if (const char* name = elf_strptr(elf, header.sh_link, symbol.st_name)) {
                // Where two symbols start at the same address, the one read later replaces the
                // earlier one.
                symbols_[symbol.st_value] = {symbol.st_value + symbol.st_size, name};
            }
        }
    }
}

std::optional<std::pair<Dwarf_Addr, std::string>> TFunctionSymbols::At(Dwarf_Addr address) const {
    // upper_bound followed by a step back finds the last symbol starting at or before the address.
    auto found = symbols_.upper_bound(address);
    if (found == symbols_.begin()) {
        return std::nullopt;
    }
    --found;
    // Only that nearest symbol is checked: with a symbol at 0x100 ending at 0x140, 0x13f finds it
    // and 0x140 finds none.
    if (address >= found->second.first) {
        return std::nullopt;
    }
    return std::make_pair(found->first, found->second.second);
}

}  // namespace zivovaduv
