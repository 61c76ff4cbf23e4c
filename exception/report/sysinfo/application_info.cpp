#include "exception/report/sysinfo/application_info.h"

#include <cctype>

#include "exception/capture/debuginfo/elf_section.h"
#include "exception/capture/errors.h"
#include "exception/capture/utils/class_names.h"
#include "exception/capture/utils/paths.h"
#include "exception/capture/utils/strings.h"
#include "exception/report/sysinfo/mail_date.h"
#include "exception/report/sysinfo/protected_getter.h"
#include "exception/report/sysinfo/system_sources.h"

namespace zivovaduv {

namespace {

// Taken while the program loads, before main runs, or earlier when the library reports an
// exception of a static initialiser first.
std::time_t StartTime() {
    static const std::time_t time = std::time(nullptr);
    return time;
}

[[maybe_unused]] const std::time_t startTime = StartTime();

}  // namespace

std::time_t LibraryStartTime() {
    return StartTime();
}

std::string GetStartDateText() {
    return ProtectedGetter([] { return FormatMailDate(StartTime()); });
}

std::string GetApplicationNameText() {
    return ProtectedGetter([] { return ExtractFileName(GetExecutableFileName()); });
}

std::string GetParametersText() {
    return ProtectedGetter([] {
        const std::optional<std::string> commandLine = ReadSystemSource("/proc/self/cmdline");
        std::string text;
        if (!commandLine) {
            return text;
        }
        const std::vector<std::string> arguments = SplitString(*commandLine, std::string(1, '\0'));
        // The kernel ends every argument with a zero byte, so the last piece is empty.
        for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
            if (!text.empty()) {
                text += ' ';
            }
            text += '"' + arguments[i] + '"';
        }
        return text;
    });
}

std::time_t ParseBuildStamp(const std::string& bytes) {
    std::time_t stamp = 0;
    std::size_t digits = 0;
    for (const char c : bytes) {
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
        return stamp != 0 ? FormatMailDate(stamp) : std::string();
    });
}

std::string GetUpTimeText(std::time_t now) {
    return ProtectedGetter(
        [now] { return TimeSpanToText(static_cast<double>(now - StartTime()) / 86400.0); });
}

std::string GetExceptionAddressText(std::uintptr_t address) {
    return ProtectedGetter(
        [address] { return address != 0 ? IntToHex(address, sizeof(void*) * 2) : std::string(); });
}

std::string GetExceptionModuleText(std::uintptr_t address) {
    return ProtectedGetter([address] {
        return address != 0
                   ? ExtractFileName(GetLongModuleFileName(reinterpret_cast<const void*>(address)))
                   : std::string();
    });
}

std::string GetExceptionTypeText(const std::exception_ptr& exception) {
    return ProtectedGetter([&exception] {
        const std::type_info* type = ExceptionClass(exception);
        return type != nullptr ? ClassName(*type) : std::string("Unknown exception type");
    });
}

std::string GetExceptionMessageText(const std::exception_ptr& exception) {
    return ProtectedGetter([&exception] {
        std::string message = "Unknown error message.";
        if (exception) {
            try {
                std::rethrow_exception(exception);
            } catch (const Exception& error) {
                message = error.Message();
            } catch (const std::exception& error) {
                message = error.what();
            } catch (...) {
            }
        }
        if (message.empty() || message.back() != '.') {
            message += '.';
        }
        return message;
    });
}

}  // namespace zivovaduv
