#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zivovaduv::fixtures {

// Writes JCL debug data: the 34-byte header, the four tables as delta-coded variable-length
// integers and the name area. Names made of letters, digits and "_" (after an optional
// leading "@") are stored as packed 6-bit codes, other names as scrambled text.
class TJclDataWriter {
  public:
    TJclDataWriter& Unit(uint32_t address, const std::string& name);
    TJclDataWriter& Source(uint32_t address, const std::string& name);
    TJclDataWriter& Routine(uint32_t address, const std::string& name);
    TJclDataWriter& Line(uint32_t address, uint32_t line);

    // With `checksum` the header says a checksum is present and holds the right one.
    std::vector<uint8_t> Build(bool checksum = true) const;

  private:
    struct TEntry {
        uint32_t Address;
        std::string Name;
        uint32_t Line;
    };

    std::vector<TEntry> units_;
    std::vector<TEntry> sources_;
    std::vector<TEntry> routines_;
    std::vector<TEntry> lines_;
};

}  // namespace zivovaduv::fixtures
