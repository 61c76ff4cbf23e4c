#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "exception/report/text/report_data.h"

// The small decisions the exception processing takes around the report.
namespace zivovaduv {

class TZivovaDuvModuleOptions;

// Sending is set up, the report is not a repeat already logged, and the user chose to send
// or no dialog asks.
bool ShouldSendReport(const TZivovaDuvModuleOptions& options, bool alreadyLogged,
                      bool userChoseToSend);

// 0 windows, 1 console, 2 web page; Option is the display-mode hint (0 automatic, 1 windows
// unless a console program, 2 web).
int GetExceptionDisplayMode(int option, TProgramKind kind);

// Whether the program comes to the front for the report: only when it shows windows, and
// then when a report with progress or a screenshot is to be sent, or a dialog is shown.
bool ShouldActivateApplication(const TZivovaDuvModuleOptions& options, int displayOption,
                               TProgramKind kind, bool shouldSend);

// Whether a traced thread is held while its call stack is taken, and whether it stays held
// while the report is shown; Main and ExceptionThread tell which thread it is.
bool ShouldSuspendThread(const TZivovaDuvModuleOptions& options, bool main, bool exceptionThread);
bool ShouldSuspendThreadLate(const TZivovaDuvModuleOptions& options, bool main,
                             bool exceptionThread);

// Index of the first active filter whose handler type fits and whose class name is the
// exception's class or one of its ancestors; -1 when none.
int FindExceptionFilter(const TZivovaDuvModuleOptions& options, const std::type_info& exception,
                        bool handled);

// Every character below 32 but CR and LF becomes a blank.
std::string ReplaceControlChars(std::string_view text);

// Drops the modules whose file changed (or went) since they were listed.
void RemoveChangedModules(std::vector<TReportModuleInfo>& modules);

// The names and values that customised texts may cite as %NAME%.
struct TReportEnvironment {
    std::string MainModuleName, MainModuleDesc, MainModuleVer;
    std::string ExceptModuleName, ExceptModuleDesc, ExceptModuleVer;
    std::string ExceptMsg;
    std::string BugReport;
};
void SetReportEnvironmentVariables(const TReportEnvironment& values);

}  // namespace zivovaduv
