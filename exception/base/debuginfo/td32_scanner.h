#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "exception/base/debuginfo/debug_scanner.h"
#include "exception/base/debuginfo/td32_parser.h"

namespace zivovaduv {

// Location lookups over parsed TD32 data.
class TELTD32InfoScanner final : public TELTD32InfoParser, public TELDebugScanner {
  public:
    explicit TELTD32InfoScanner(std::span<const uint8_t> data) : TELTD32InfoParser(data) {}

    std::string ModuleNameFromAddr(uint32_t va) const override;
    TELProcAtAddr ProcNameFromAddr(uint32_t va) const override;
    TELLineAtAddr LineNumberFromAddr(uint32_t va) const override;
    std::string SourceNameFromAddr(uint32_t va) const override;

  private:
    struct TLineHit {
        const TELSourceModuleInfo* Source = nullptr;
        const TELLineInfo* Line = nullptr;
    };
    // The first source file whose line table covers the offset, with the covering line.
    TLineHit LineFromAddr(uint32_t va) const;
};

// A compiler-decorated routine name as the unit's own code would write it:
// "@Unit1@TForm1@Button1Click$qqrp14System@TObject" in unit "Unit1" gives
// "TForm1.Button1Click", and "@System@@LStrAsg$qqrv" in "System" gives "@LStrAsg".
std::string UndecorateTD32Name(std::string_view name, std::string_view unitName);

}  // namespace zivovaduv
