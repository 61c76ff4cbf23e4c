#pragma once

#include <string>
#include <vector>

#include "exception/report/text/report_data.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

// True when the options let an item of this kind into the call stack: kind 4 always, kinds
// 2 and 3 by the StackOptions bits, others never. A leak's row always shows.
bool IsStackItemShown(const TZivovaDuvModuleOptions& options, const TReportStackItem& item);

// The header of an item's thread ("*Exception Thread: ID=4242; Priority=Normal;
// Class=velkoran; [Main]") or leak ("+Memory Leak: Type=Data; Total size=64; Count=2").
// ExceptionThread names the group of the exception's own thread. Marked adds the "*" or "+"
// and always names the class.
std::string ThreadLineText(const TZivovaDuvModuleOptions& options, const TReportStackItem& item,
                           bool exceptionThread, const std::vector<TReportThreadInfo>& threads,
                           bool marked);

// A shown call-stack item and the thread header that opens its group, if one does.
struct TStackLine {
    const TReportStackItem* Item = nullptr;
    bool OpensGroup = false;
    bool ExceptionThread = false;  // that header is the exception thread's
};

// The items the options show, in order, grouped as the report and the dialog's list both
// group them: a group opens at the first item, at one of another thread or of the other kind
// (running or calling), at a leak, and at the first shown item of the exception thread's own
// stack, which is the exception thread's group whichever of its frames the options hide.
// The dialog's list also leaves out the program's items known only by their unit.
std::vector<TStackLine> ShownStackLines(const TZivovaDuvModuleOptions& options,
                                        const TReportData& data, bool forDialog = false);

// The call-stack section: the table of the shown items, each thread's rows under its header.
std::string BuildCallStackSection(const TZivovaDuvModuleOptions& options, const TReportData& data);

}  // namespace zivovaduv
