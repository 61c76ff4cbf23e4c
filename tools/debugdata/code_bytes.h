#pragma once

#include <elfutils/libdw.h>
#include <gelf.h>

#include <array>
#include <cstdint>
#include <optional>

namespace zivovaduv {

// The program's code as its file holds it, for the first bytes of a routine.
class TCodeBytes {
  public:
    explicit TCodeBytes(Elf* elf) : elf_(elf) {}

    // The eight bytes at Address, when a section of code holds them all.
    std::optional<std::array<std::uint8_t, 8>> At(Dwarf_Addr address) const;

  private:
    Elf* elf_;
};

}  // namespace zivovaduv
