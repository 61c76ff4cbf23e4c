/*
 * Reads a shared object's .dynsym and .dynstr sections from its file and adds each defined
 * function symbol to the given list, demangled and shifted by the load bias. It then sorts the
 * list so that Find can search it.
 */
#include "exception/capture/modules/module_exports.h"

#include <elf.h>

#include <cstring>

#include "exception/base/debugdata/demangle.h"
#include "exception/base/debuginfo/elf_section.h"

namespace zivovaduv {

void ReadModuleExports(const std::string& fileName, std::uintptr_t loadBias,
                       TZivovaDuvFunctionsList& functions) {
    const auto symbols = ReadElfSection(fileName, ".dynsym");
    const auto names = ReadElfSection(fileName, ".dynstr");
    if (!symbols || !names || names->empty()) {
        return;
    }
    // Entries are read as 64-bit ELF symbols; a trailing partial entry is dropped by the division.
    const std::size_t count = symbols->size() / sizeof(Elf64_Sym);
    for (std::size_t i = 0; i < count; ++i) {
        Elf64_Sym symbol;
        // Copying through memcpy avoids reading a symbol through a possibly misaligned pointer
        // into the byte block.
        std::memcpy(&symbol, symbols->data() + i * sizeof symbol, sizeof symbol);
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_name >= names->size()) {
            continue;
        }
        const char* name = reinterpret_cast<const char*>(names->data()) + symbol.st_name;
        // A name offset that has no terminator before the end of the table is skipped, so no read
        // runs past the string table.
        if (std::memchr(name, '\0', names->size() - symbol.st_name) == nullptr) {
            continue;
        }
        functions.Add({DemangleSymbol(name), loadBias + symbol.st_value, symbol.st_size});
    }
    functions.Sort();
}

}  // namespace zivovaduv
