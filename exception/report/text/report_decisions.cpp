#include "exception/report/text/report_decisions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "exception/capture/options/module_options.h"
#include "exception/capture/options/option_bits.h"
#include "exception/capture/utils/class_names.h"

namespace zivovaduv {

bool ShouldSendReport(const TZivovaDuvModuleOptions& options, bool alreadyLogged,
                      bool userChoseToSend) {
    return (options.EmailSendMode() != 0 || options.WebSendMode() != 0) && !alreadyLogged &&
           (userChoseToSend || options.DialogType() == 0);
}

int GetExceptionDisplayMode(int option, TProgramKind kind) {
    switch (option) {
        case 0:
            return kind == TProgramKind::WebServer ? 2 : kind == TProgramKind::Console ? 1 : 0;
        case 1:
            return kind == TProgramKind::Console ? 1 : 0;
        case 2:
            return 2;
        default:
            return 0;
    }
}

bool ShouldActivateApplication(const TZivovaDuvModuleOptions& options, int displayOption,
                               TProgramKind kind, bool shouldSend) {
    if (GetExceptionDisplayMode(displayOption, kind) != 0) {
        return false;
    }
    return (shouldSend &&
            (options.AttachOptions() & (kAttachShowSendProgress | kAttachScreenshot)) != 0) ||
           options.DialogType() != 0;
}

bool ShouldSuspendThread(const TZivovaDuvModuleOptions& options, bool main, bool exceptionThread) {
    const std::uint8_t flag = main || exceptionThread ? kStackExceptionThreads : kStackOtherThreads;
    return (options.StackOptions() & flag) != 0;
}

bool ShouldSuspendThreadLate(const TZivovaDuvModuleOptions& options, bool main,
                             bool exceptionThread) {
    const std::uint16_t bits = options.ThreadOptions();
    if (!main && !exceptionThread) {
        return (bits & kThreadHoldOtherThreads) != 0;
    }
    if ((bits & kThreadHoldExceptionThreads) == 0) {
        return false;
    }
    return (bits & kThreadKeepMainRunning) == 0 || !main;
}

int FindExceptionFilter(const TZivovaDuvModuleOptions& options, const std::type_info& exception,
                        bool handled) {
    const auto& filters = options.ExceptionsFilters().Items();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const TZivovaDuvExceptionFilter& filter = filters[i];
        const bool kindFits = filter.HandlerType == 0 || (filter.HandlerType == 1 && handled) ||
                              (filter.HandlerType == 2 && !handled);
        if (filter.Active && kindFits &&
            ClassInheritsFromName(exception, filter.ExceptionClassName)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string ReplaceControlChars(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') {
            c = ' ';
        }
    }
    return out;
}

void RemoveChangedModules(std::vector<TReportModuleInfo>& modules) {
    std::erase_if(modules, [](const TReportModuleInfo& module) {
        struct stat now {};
        return stat(module.FileName.c_str(), &now) != 0 || now.st_mtime != module.FileDate;
    });
}

void SetReportEnvironmentVariables(const TReportEnvironment& values) {
    const std::pair<const char*, const std::string*> variables[] = {
        {"_MainModuleName", &values.MainModuleName},
        {"_MainModuleDesc", &values.MainModuleDesc},
        {"_MainModuleVer", &values.MainModuleVer},
        {"_ExceptModuleName", &values.ExceptModuleName},
        {"_ExceptModuleDesc", &values.ExceptModuleDesc},
        {"_ExceptModuleVer", &values.ExceptModuleVer},
        {"_ExceptMsg", &values.ExceptMsg},
        {"_BugReport", &values.BugReport},
    };
    for (const auto& [name, value] : variables) {
        setenv(name, value->c_str(), 1);
    }
    setenv("_LineBreak", "\r\n", 1);
}

}  // namespace zivovaduv
