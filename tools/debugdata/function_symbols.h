#pragma once

#include <elfutils/libdw.h>
#include <gelf.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace zivovaduv {

// The program's function symbols, for routines whose DWARF data carry no linkage name: a
// compiler-made copy of a routine ("[clone .constprop.0]", "[clone .cold]") is named there
// only, and that is the name addr2line gives.
class TFunctionSymbols {
  public:
    explicit TFunctionSymbols(Elf* elf);

    // Start and (mangled) name of the function symbol holding the address.
    std::optional<std::pair<Dwarf_Addr, std::string>> At(Dwarf_Addr address) const;

    // Start address to end address and (mangled) name.
    const std::map<Dwarf_Addr, std::pair<Dwarf_Addr, std::string>>& All() const { return symbols_; }

  private:
    std::map<Dwarf_Addr, std::pair<Dwarf_Addr, std::string>> symbols_;
};

}  // namespace zivovaduv
