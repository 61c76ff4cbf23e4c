#pragma once

#include <ctime>
#include <string>
#include <typeinfo>

#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/modules/module_info.h"
#include "exception/capture/modules/processes_list.h"
#include "exception/capture/stack/stack_list.h"
#include "exception/capture/threads/threads_list.h"
#include "exception/processing/exception_record.h"
#include "exception/report/text/report_data.h"

// Turns what the processing collected into the plain records the report text is built from.
namespace zivovaduv {

// The class name of a thrown object, or "Unknown exception type".
std::string ExceptionTypeName(const std::type_info* type);
// The message of a thrown object (the library's Exception or any std::exception) as library
// text, ending in "."; "Unknown error message." when it has none.
std::string ExceptionMessageText(const void* object, const std::type_info* type);

struct TReportSources {
    const TZivovaDuvExceptionRecord& Record;
    const TZivovaDuvRaiseRecord& Raise;
    const TZivovaDuvStackList& CallStack;
    const TZivovaDuvThreadsList& Threads;  // the snapshot
    const TZivovaDuvModulesList& Modules;
    const TZivovaDuvProcessesList* Processes;  // null when not listed
    std::string ExceptionID;
    std::time_t ExceptionTime = 0;
    TProgramKind ProgramKind = TProgramKind::GUI;
};

TReportData BuildReportData(const TReportSources& sources);

// One call-stack item as the report and the dialog show it.
TReportStackItem ReportStackItem(const TZivovaDuvAddressInfo& info);
TReportModuleInfo ReportModuleInfo(const TZivovaDuvModuleInfo& module);
// A thread as its call-stack header names it: id, priority, the class of its framework object
// or else its system name, and whether it is the main one.
TReportThreadInfo ReportThreadInfo(pid_t thread, const void* threadObject);

// The items of a thread's creating stack, marked as a calling thread's.
void AddThreadCallStack(TZivovaDuvStackList& list, const TZivovaDuvThreadRecord& thread);

// The call stack of a raise snapshot: the raising code, then each return address outwards.
// A handled exception is reported after its frames unwound; its snapshot still has them, up
// to the frame that handles it. Made on the raising thread inside that handler, the stack
// goes on with the frames outside the handler, scanned from its frame.
std::unique_ptr<TZivovaDuvStackList> SnapshotCallStack(const TRaiseSnapshot& snapshot,
                                                       bool addressIsReturn);

}  // namespace zivovaduv
