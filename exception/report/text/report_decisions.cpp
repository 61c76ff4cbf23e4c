/*
 * Stand-alone helpers that the exception handling consults around the report, with no state shared
 * between calls. Most of them read the module options together with their arguments and return a
 * yes/no answer, a display mode or a filter index. ReplaceControlChars and RemoveChangedModules
 * clean up text and the module list. SetReportEnvironmentVariables writes the process environment,
 * so that customised texts can cite the values.
 */
#include "exception/report/text/report_decisions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/class_names.h"

namespace zivovaduv {

bool ShouldSendReport(const TZivovaDuvModuleOptions& options, bool alreadyLogged,
                      bool userChoseToSend) {
    // For example, an email mode of 0, a web mode of 1, a report not yet logged and a dialog type
    // of 0 give true without asking the user.
    return (options.EmailSendMode() != 0 || options.WebSendMode() != 0) && !alreadyLogged &&
           (userChoseToSend || options.DialogType() == 0);
}

int GetExceptionDisplayMode(int option, TProgramKind kind) {
    switch (option) {
        case 0:
            // Option 0 follows the program kind. Option 1 keeps windows unless the program is a
            // console one. Any unknown option falls back to windows (0).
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
    // A console or web display never brings the program to the front.
    if (GetExceptionDisplayMode(displayOption, kind) != 0) {
        return false;
    }
    return (shouldSend &&
            (options.AttachOptions() & (kAttachShowSendProgress | kAttachScreenshot)) != 0) ||
           options.DialogType() != 0;
}

bool ShouldSuspendThread(const TZivovaDuvModuleOptions& options, bool main, bool exceptionThread) {
    // The main thread and the exception thread share one stack flag; every other thread uses the
    // other flag.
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
    // With the hold-exception-threads bit set, the keep-main-running bit exempts only the main
    // thread. A main thread with that bit set gives false; an exception thread that is not the
    // main one gives true.
    return (bits & kThreadKeepMainRunning) == 0 || !main;
}

int FindExceptionFilter(const TZivovaDuvModuleOptions& options, const std::type_info& exception,
                        bool handled) {
    const auto& filters = options.ExceptionsFilters().Items();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const TZivovaDuvExceptionFilter& filter = filters[i];
        // Handler type 0 fits any exception, 1 fits only handled ones and 2 fits only unhandled
        // ones; any other value never fits.
        const bool kindFits = filter.HandlerType == 0 || (filter.HandlerType == 1 && handled) ||
                              (filter.HandlerType == 2 && !handled);
        if (filter.Active && kindFits &&
            ClassInheritsFromName(exception, filter.ExceptionClassName)) {
            // The first match wins, so the order of the filters decides which one applies.
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string ReplaceControlChars(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // The cast keeps bytes of 128 and above from reading as negative, so they stay unchanged.
        // Tab and the other bytes below 32, except CR and LF, become blanks.
        if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') {
            c = ' ';
        }
    }
    return out;
}

void RemoveChangedModules(std::vector<TReportModuleInfo>& modules) {
    std::erase_if(modules, [](const TReportModuleInfo& module) {
        struct stat now {};
        // A module whose file can no longer be stat'ed is dropped as well. Modification times are
        // compared in whole seconds against FileDate.
        return stat(module.FileName.c_str(), &now) != 0 || now.st_mtime != module.FileDate;
    });
}

namespace {

// The kernel refuses to start any program whose environment holds a string ("NAME=value" and
// its terminating zero) of 32 pages or more. A long report text set as a variable would leave
// the process unable to start the print program, the report viewer or anything else for the
// rest of the run; such a value is left out, as a value too long for the environment is on
// Windows.
bool FitsTheEnvironment(const char* name, const std::string& value) {
    // With 4096-byte pages, the limit is 131072 bytes. The name, the '=', the value and the
    // terminating zero together must stay below it.
    const std::size_t longest = 32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return std::char_traits<char>::length(name) + 1 + value.size() + 1 < longest;
}

}  // namespace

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
        // A value that is too long unsets the variable instead of truncating it, so a value left
        // from an earlier call does not remain.
        if (FitsTheEnvironment(name, *value)) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // _LineBreak is set on every call, whatever the other values are.
    setenv("_LineBreak", "\r\n", 1);
}

}  // namespace zivovaduv
