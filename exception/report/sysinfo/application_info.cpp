/*
 * Builds the report's application and exception values as text. Each public getter wraps its work
 * in ProtectedGetter. The start time is fixed once per process by a function-local static that a
 * namespace-scope initialiser touches as the program loads. Module names and versions come from
 * GetFileVersionInfoText on the module's file. The compilation date is parsed from a digits-only
 * ELF section of the executable.
 */
#include "exception/report/sysinfo/application_info.h"

#include <cctype>

#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/mail_date.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/modules/module_texts.h"
#include "exception/report/sysinfo/protected_getter.h"
#include "exception/report/sysinfo/system_sources.h"

namespace zivovaduv {

namespace {

// Taken while the program loads, before main runs, or earlier when the library reports an
// exception of a static initialiser first.
std::time_t StartTime() {
    // Set on the first call only; every later call returns the same time.
    static const std::time_t time = std::time(nullptr);
    return time;
}

// Forces that first call during static initialisation of this unit, so the start time does not
// wait for the first report.
[[maybe_unused]] const std::time_t startTime = StartTime();

}  // namespace

std::string GetStartDateText() {
    return ProtectedGetter([] { return FormatMailDate(StartTime()); });
}

std::string ModuleNameWithDescription(const std::string& fileName) {
    if (fileName.empty()) {
        return {};
    }
    std::string description;
    std::string version;
    GetFileVersionInfoText(fileName, description, version);
    const std::string name = SystemText(ExtractFileName(fileName));
    return description.empty() ? name : name + " - (" + description + ")";
}

std::string GetApplicationNameText() {
    return ProtectedGetter([] { return ModuleNameWithDescription(GetExecutableFileName()); });
}

std::string GetParametersText() {
    return ProtectedGetter([] {
        const std::optional<std::string> commandLine = ReadSystemSource("/proc/self/cmdline");
        std::string text;
        if (!commandLine) {
            return text;
        }
        // Split on zero bytes: "app\0-v\0x y\0" gives "app", "-v", "x y" and an empty piece. Index
        // 0 and the last piece are skipped, giving "-v" and "x y" each in double quotes with one
        // blank between.
        const std::vector<std::string> arguments = SplitString(*commandLine, std::string(1, '\0'));
        // The kernel ends every argument with a zero byte, so the last piece is empty.
        for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
            if (!text.empty()) {
                text += ' ';
            }
            text += '"' + SystemText(arguments[i]) + '"';
        }
        return text;
    });
}

std::time_t ParseBuildStamp(const std::string& bytes) {
    std::time_t stamp = 0;
    std::size_t digits = 0;
    for (const char c : bytes) {
        // Only leading digits count: "123abc" gives 123 and an empty string gives 0. A thirteenth
        // digit breaks the loop with digits at 13, so the result is 0.
        if (!std::isdigit(static_cast<unsigned char>(c)) || ++digits > 12) {
            break;
        }
        stamp = stamp * 10 + (c - '0');
    }
    return digits > 12 ? 0 : stamp;
}

std::string GetCompilationDateText() {
    return ProtectedGetter([] {
        const auto section = ReadElfSection(GetExecutableFileName(), kBuildStampSection);
        const std::time_t stamp =
            section ? ParseBuildStamp(std::string(section->begin(), section->end())) : 0;
        // A stamp of 0, whether the section is missing or unparsable, gives an empty text.
        return stamp != 0 ? FormatMailDate(stamp) : std::string();
    });
}

std::string GetUpTimeText(std::time_t now) {
    // Seconds are turned into days for TimeSpanToText: 90000 seconds pass as about 1.04.
    return ProtectedGetter(
        [now] { return TimeSpanToText(static_cast<double>(now - StartTime()) / 86400.0); });
}

std::string GetExceptionModuleText(std::uintptr_t address) {
    return ProtectedGetter([address] {
        // Address 0 skips the module lookup and gives an empty text.
        return address != 0 ? ModuleNameWithDescription(
                                  GetLongModuleFileName(reinterpret_cast<const void*>(address)))
                            : std::string();
    });
}

std::string GetExceptionModuleVersionText(std::uintptr_t address) {
    return ProtectedGetter([address] {
        std::string description;
        std::string version;
        if (address != 0) {
            GetFileVersionInfoText(GetLongModuleFileName(reinterpret_cast<const void*>(address)),
                                   description, version);
        }
        return version;
    });
}

}  // namespace zivovaduv
