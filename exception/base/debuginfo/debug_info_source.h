#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "exception/base/debuginfo/debug_scanner.h"
#include "exception/base/debuginfo/jcl_debug_scanner.h"
#include "exception/base/debuginfo/map_scanner.h"
#include "exception/base/debuginfo/td32_image.h"

namespace zivovaduv {

class TELDebugInfoSource;

// Where an address lies in the source, as a debug-information source tells it.
struct TELLocationInfo {
    uintptr_t Address = 0;
    std::string UnitName;
    // As the debug data write it, e.g. dotted with unit and class.
    std::string ProcedureName;
    // Lines from the routine's first line to Line; 0 when that first line is not known.
    uint32_t LineOffset = 0;
    // 0 when the address has no line.
    uint32_t Line = 0;
    std::string SourceName;
    const TELDebugInfoSource* DebugInfo = nullptr;
};

// Debug information found outside the module's own stored data: a ".map" file, TD32 data
// or JCL data. The data describe the module's code by offsets from the code's start.
class TELDebugInfoSource {
  public:
    virtual ~TELDebugInfoSource() = default;

    TELDebugInfoSource(const TELDebugInfoSource&) = delete;
    TELDebugInfoSource& operator=(const TELDebugInfoSource&) = delete;

    // The module's base address.
    uintptr_t Module() const { return module_; }

    virtual bool IsValid() const = 0;

    // The code offset of an address: the code starts 4096 bytes after the module's base.
    // None for an address before the code or beyond the data's 32-bit offsets.
    std::optional<uint32_t> VAFromAddr(uintptr_t address) const;

    // Unit, routine, line and source file of the address; none when no unit holds it.
    std::optional<TELLocationInfo> GetLocationInfo(uintptr_t address) const;

  protected:
    explicit TELDebugInfoSource(uintptr_t module) : module_(module) {}

    // The lookups; nullptr when the source is not valid.
    virtual const TELDebugScanner* Scanner() const = 0;

  private:
    uintptr_t module_;
};

// The linker's ".map" file beside the module.
class TELDebugInfoMap final : public TELDebugInfoSource {
  public:
    TELDebugInfoMap(uintptr_t module, const std::string& moduleFileName);
    bool IsValid() const override { return scanner_ != nullptr; }

  private:
    const TELDebugScanner* Scanner() const override { return scanner_.get(); }
    std::unique_ptr<TELMapScanner> scanner_;
};

// TD32 symbol data of the module.
class TELDebugInfoTD32 final : public TELDebugInfoSource {
  public:
    TELDebugInfoTD32(uintptr_t module, const std::string& moduleFileName);
    bool IsValid() const override { return image_.Valid(); }

  private:
    const TELDebugScanner* Scanner() const override { return image_.Scanner(); }
    TELPeBorTD32Image image_;
};

// JCL debug data: the module file's "JCLDEBUG" section, else the ".jdbg" file beside it.
class TELDebugInfoJedy final : public TELDebugInfoSource {
  public:
    TELDebugInfoJedy(uintptr_t module, const std::string& moduleFileName);
    bool IsValid() const override { return scanner_ && scanner_->ValidFormat(); }

  private:
    const TELDebugScanner* Scanner() const override { return IsValid() ? scanner_.get() : nullptr; }
    std::unique_ptr<TELBinDebugScanner> scanner_;
};

// Gives a module the first valid source of: map file, TD32 data, JCL data. Does nothing
// and answers false when the module has a source already; answers false and leaves the
// source empty when none is valid.
bool CreateDebugInfoSource(uintptr_t module, const std::string& moduleFileName,
                           std::unique_ptr<TELDebugInfoSource>& source);

}  // namespace zivovaduv
