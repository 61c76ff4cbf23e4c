#pragma once

#include <string>

#include "exception/report/text/report_data.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

struct TAssemblerSection {
    std::string Caption;  // caption ":" CR LF and its rule
    std::string Text;     // the dump, each line ended by CR LF; empty when not wanted
};

// With LogOptions bit 32, the dump with a rule as long as its longest line; else the caption
// and its rule alone.
TAssemblerSection BuildAssemblerSection(const TZivovaDuvModuleOptions& options,
                                        const TReportData& data);

// With LogOptions bit 32, the registers and, when the memory can be read, 16 lines of the
// stack at RSP beside 256 bytes at the exception address:
//
//   Registers:
//   ---------------------------------------------
//   RAX: 0000000000000001   RDI: 0000000000000002
//   ...
//
//   Stack:                               Memory Dump:
//   ----------------------------------   -----------------...
//   00007FFC00001000: 0000000000401000   0000000000401000: 55 48 89 E5 ... UH..
//
// Else the empty "Registers" section.
std::string BuildCPUText(const TZivovaDuvModuleOptions& options, const TReportData& data);

}  // namespace zivovaduv
