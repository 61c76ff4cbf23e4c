/*
 * Gathers from one module's options and from the running program everything the signal path needs
 * to write a minimal report, and hands it over in a single PrepareMinimalReports call: the file
 * locations first, then the customised caption texts, then the system's name.
 */
#include "exception/processing/minimal_report_setup.h"

#include "exception/base/options/customized_texts.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/services.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/signals/minimal_report.h"

namespace zivovaduv {

void PrepareMinimalReportsFor(const TZivovaDuvModuleOptions& options) {
    TMinimalReportSetup setup;
    // When the options keep no log, LogFileName stays at the setup's default, which the signal
    // path takes as no log.
    if (options.SaveLogFile()) {
        setup.LogFileName = ExpandEnvironmentVars(options.GetLogFileName());
    }
    // The internal-error log is named after the executable's file name alone, without its folder,
    // with the extension changed to ".log".
    setup.InternalLogFileName = ChangeFileExt(ExtractFileName(GetExecutableFileName()), ".log");
    setup.DataFolder = ZivovaDuvDataFolder();
    setup.ProgramFolder = ExtractFilePath(GetExecutableFileName());
    setup.ExceptionCaption = options.Text(ztExceptionSection);
    setup.DateCaption = options.Text(ztExceptionDate);
    setup.AddressCaption = options.Text(ztExceptionAddress);
    setup.ModuleCaption = options.Text(ztModuleName);
    setup.TypeCaption = options.Text(ztExceptionType);
    setup.MessageCaption = options.Text(ztExceptionMessage);
    setup.NoteCaption = options.Text(ztExceptionNote);
    setup.CallStackCaption = options.Text(ztCallStackHeader);
    setup.ExceptionThreadCaption = options.Text(ztExceptionThread);
    setup.ThreadIDCaption = options.Text(ztThreadID);
    setup.PriorityCaption = options.Text(ztThreadPriority);
    setup.ClassCaption = options.Text(ztThreadClass);
    setup.MainThreadCaption = options.Text(ztThreadMain);
    // The six stack-column captions come from consecutive text IDs that start at ztStackAddress,
    // so column 3 takes ztStackAddress + 3.
    for (int column = 0; column < 6; ++column) {
        setup.StackColumns[column] = options.Text(ztStackAddress + column);
    }
    setup.OSName = Services().OSName();
    PrepareMinimalReports(setup);
}

}  // namespace zivovaduv
