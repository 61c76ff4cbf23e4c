#pragma once

#include <string>
#include <vector>

#include "exception/report/text/report_data.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

// True when the options let an item of this kind into the call stack: kind 4 always, kinds
// 2 and 3 by the StackOptions bits, others never. A leak's row always shows.
bool IsStackItemShown(const TZivovaDuvModuleOptions& options, const TReportStackItem& item);

// The header of an item's thread ("*Exception Thread: ID=4242; Priority=Normal; Class=;
// [Main]") or leak ("+Memory Leak: Type=Data; Total size=64; Count=2"). Marked adds the
// "*" or "+" and always names the class; the report marks, the dialog's list does not.
std::string ThreadLineText(const TZivovaDuvModuleOptions& options, const TReportStackItem& item,
                           const std::vector<TReportThreadInfo>& threads, bool marked);

// True when Item opens a new group under its own header: the first item, one of another thread
// or of the other kind (running or calling), the first item of the exception's thread, a leak.
bool StartsStackGroup(const TReportStackItem* previous, const TReportStackItem& item);

// The call-stack section: the table of the shown items, each thread's rows under its header.
std::string BuildCallStackSection(const TZivovaDuvModuleOptions& options, const TReportData& data);

}  // namespace zivovaduv
