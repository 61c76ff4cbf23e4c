#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zivovaduv {

// The file beside a module named like the module with another extension, as the build
// tools place their debug data: "/opt/app/velkoran" with ".map" gives
// "/opt/app/velkoran.map", "/opt/app/libzd.so" with ".tds" gives "/opt/app/libzd.tds".
std::string SiblingFileName(const std::string& moduleFileName, std::string_view extension);

// The whole content of a file; none when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& fileName);

// Random reads from a file without loading it whole.
class TFileReader {
  public:
    explicit TFileReader(const std::string& fileName);
    ~TFileReader();

    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    uint64_t Size() const { return size_; }
    int Descriptor() const { return descriptor_; }
    // Fills `out` from `offset`; false when the bytes are not all there.
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) const;

  private:
    int descriptor_ = -1;
    uint64_t size_ = 0;
};

}  // namespace zivovaduv
