#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Per-process shared blocks: named memory that every module of the process can open by
// name. Each block starts with a 32-bit word holding the size of the data that follows;
// opening an existing name gives that block with its stored size.
namespace zivovaduv {

// Prefix of the block through which a module publishes its options.
inline constexpr std::string_view kModuleBlockPrefix = "MODULE";

class TSharedBlock {
  public:
    TSharedBlock() = default;

    std::uint8_t* Data() const;
    std::uint32_t Size() const;
    const std::string& Name() const { return name_; }
    explicit operator bool() const { return memory_ != nullptr; }

  private:
    friend TSharedBlock CreateSharedBlock(std::string_view, std::uint32_t, std::uint32_t);
    friend TSharedBlock RecreateSharedBlock(std::string_view, std::uint32_t, std::uint32_t);
    friend void FreeSharedBlock(TSharedBlock&);

    std::string name_;
    std::shared_ptr<std::vector<std::uint8_t>> memory_;
};

// The prefix, the process id in 8 hexadecimal digits and Id in 8 hexadecimal digits.
std::string SharedBlockName(std::string_view prefix, std::uint32_t id);

// Opens the block of that name, or creates it with Size zeroed data bytes.
TSharedBlock CreateSharedBlock(std::string_view prefix, std::uint32_t id, std::uint32_t size);
// Replaces the block of that name by a new one of Size zeroed bytes; holders of the old one
// keep their copy until they free it.
TSharedBlock RecreateSharedBlock(std::string_view prefix, std::uint32_t id, std::uint32_t size);
void FreeSharedBlock(TSharedBlock& block);

// Identifies the module this library is linked into (the low 32 bits of its load address).
std::uint32_t RunningModuleId();

}  // namespace zivovaduv
