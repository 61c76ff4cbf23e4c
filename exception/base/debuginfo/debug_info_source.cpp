/*
 * Maps a runtime address to unit, routine, line and source file by turning it into a code offset
 * and asking the scanner of whichever debug data the module has. CreateDebugInfoSource tries a map
 * file, then TD32 data, then JCL data, and keeps the first source that reports itself valid. The
 * base class does the address arithmetic, and each subclass only supplies its scanner.
 */
#include "exception/base/debuginfo/debug_info_source.h"

#include <limits>

#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/debuginfo/module_files.h"

namespace zivovaduv {

namespace {

// The code section of the modules these formats describe starts one page after the base.
constexpr uintptr_t kCodeStart = 4096;

// Builds a source of the given kind and drops it at once when it found no usable data.
template <typename Source>
std::unique_ptr<TELDebugInfoSource> ValidSource(uintptr_t module,
                                                const std::string& moduleFileName) {
    auto source = std::make_unique<Source>(module, moduleFileName);
    return source->IsValid() ? std::move(source) : nullptr;
}

}  // namespace

std::optional<uint32_t> TELDebugInfoSource::VAFromAddr(uintptr_t address) const {
    // E.g. base 0x400000 and address 0x401234 give offset 0x234; the order of the tests keeps the
    // unsigned subtractions from wrapping.
    if (address < module_ || address - module_ < kCodeStart ||
        address - module_ - kCodeStart > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(address - module_ - kCodeStart);
}

std::optional<TELLocationInfo> TELDebugInfoSource::GetLocationInfo(uintptr_t address) const {
    const TELDebugScanner* scanner = Scanner();
    const std::optional<uint32_t> va = VAFromAddr(address);
    if (!scanner || !va) {
        return std::nullopt;
    }
    TELLocationInfo info;
    info.UnitName = scanner->ModuleNameFromAddr(*va);
    if (info.UnitName.empty()) {
        return std::nullopt;
    }
    info.Address = address;
    const TELProcAtAddr routine = scanner->ProcNameFromAddr(*va);
    info.ProcedureName = routine.Name;
    info.Line = scanner->LineNumberFromAddr(*va).Line;
    info.SourceName = scanner->SourceNameFromAddr(*va);
    info.DebugInfo = this;
    // A routine whose start has no line of its own, or whose start line lies after the
    // address's line, has no meaningful distance: 0 rather than a negative count.
    const uint32_t firstLine = scanner->LineNumberFromAddr(*va - routine.Offset).Line;
    info.LineOffset = firstLine != 0 && info.Line >= firstLine ? info.Line - firstLine : 0;
    return info;
}

TELDebugInfoMap::TELDebugInfoMap(uintptr_t module, const std::string& moduleFileName)
    : TELDebugInfoSource(module) {
    const auto text = ReadFileBytes(SiblingFileName(moduleFileName, ".map"));
    if (text) {
        scanner_ = std::make_unique<TELMapScanner>(std::string(text->begin(), text->end()));
    }
}

TELDebugInfoTD32::TELDebugInfoTD32(uintptr_t module, const std::string& moduleFileName)
    : TELDebugInfoSource(module), image_(moduleFileName) {}

TELDebugInfoJedy::TELDebugInfoJedy(uintptr_t module, const std::string& moduleFileName)
    : TELDebugInfoSource(module) {
    auto data = ReadElfSection(moduleFileName, "JCLDEBUG");
    if (!data) {
        data = ReadFileBytes(SiblingFileName(moduleFileName, ".jdbg"));
    }
    if (data) {
        scanner_ = std::make_unique<TELBinDebugScanner>(std::move(*data));
    }
}

bool CreateDebugInfoSource(uintptr_t module, const std::string& moduleFileName,
                           std::unique_ptr<TELDebugInfoSource>& source) {
    if (source) {
        return false;
    }
    source = ValidSource<TELDebugInfoMap>(module, moduleFileName);
    if (!source) {
        source = ValidSource<TELDebugInfoTD32>(module, moduleFileName);
    }
    if (!source) {
        source = ValidSource<TELDebugInfoJedy>(module, moduleFileName);
    }
    return source != nullptr;
}

}  // namespace zivovaduv
