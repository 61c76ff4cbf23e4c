/*
 * Answers the report's operating-system values from os-release, uname, the system locale file and
 * the environment. Each getter runs inside ProtectedGetter, so a throw becomes an empty text.
 * KernelNames gives no value when uname fails.
 */
#include "exception/report/sysinfo/os_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <optional>

#include "exception/base/utils/library_text.h"
#include "exception/base/utils/strings.h"
#include "exception/base/utils/system_tests.h"
#include "exception/report/sysinfo/protected_getter.h"
#include "exception/report/sysinfo/system_sources.h"

namespace zivovaduv {

namespace {

std::optional<utsname> KernelNames() {
    utsname names{};
    if (uname(&names) != 0) {
        return std::nullopt;
    }
    return names;
}

}  // namespace

std::string GetOSTypeText() {
    return ProtectedGetter([] {
        // /etc/os-release is tried before /usr/lib/os-release. A file without a non-empty
        // PRETTY_NAME falls through to the next, and when neither has one the kernel's name and
        // release stand in.
        for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
            if (const auto release = ReadSystemSource(file)) {
                const std::string name = FindKeyValue(*release, "PRETTY_NAME", '=').value_or("");
                if (!name.empty()) {
                    return SystemText(name);
                }
            }
        }
        return KernelNameAndRelease();
    });
}

std::string GetOSBuildText() {
    return ProtectedGetter([] {
        const auto names = KernelNames();
        return names ? std::string(names->release) : std::string();
    });
}

std::string GetOSUpdateText() {
    return ProtectedGetter([] {
        const auto names = KernelNames();
        return names ? SystemText(Trim(names->version)) : std::string();
    });
}

std::string GetOSLanguageText() {
    return ProtectedGetter([] {
        // The system-wide default in /etc/default/locale comes before the process's environment.
        // LC_ALL is looked at before LANG because it overrides it, and "C" is the answer when none
        // is set or all are empty.
        if (const auto locale = ReadSystemSource("/etc/default/locale")) {
            const std::string language = FindKeyValue(*locale, "LANG", '=').value_or("");
            if (!language.empty()) {
                return SystemText(language);
            }
        }
        for (const char* variable : {"LC_ALL", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && value[0] != '\0') {
                return SystemText(value);
            }
        }
        return std::string("C");
    });
}

std::string GetOSCharsetText() {
    // The number GetDefaultCharset returns, written in decimal.
    return ProtectedGetter([] { return std::to_string(GetDefaultCharset()); });
}

}  // namespace zivovaduv
