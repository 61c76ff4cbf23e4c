#pragma once

#include <string>
#include <utility>
#include <vector>

#include "exception/report/text/report_data.h"

// The one plain-text report of an exception: the dialog shows it, the log stores it, the
// senders attach it. Fixed-width and table-shaped, so that it reads well in a monospaced font
// and the log reader and the XML export can take it apart again.
namespace zivovaduv {

class TZivovaDuvModuleOptions;

struct TReportText {
    std::string General;           // version line and general sections
    std::string Tables;            // call stack, modules and processes sections
    std::string AssemblerCaption;  // caption and rule
    std::string AssemblerText;     // the dump; empty when not wanted
    std::string CPU;               // registers, stack and memory dump

    // The whole report.
    std::string Report() const;
};

TReportText BuildReportText(const TZivovaDuvModuleOptions& options, const TReportData& data);

// Adds the name=value list that event handlers supply as a further general section (text
// 91), when the options show custom data and the list is not empty.
void InsertCustomDataSection(TReportText& text, const TZivovaDuvModuleOptions& options,
                             const std::vector<std::pair<std::string, std::string>>& fields);

// Text 4 and an empty line: what the dialog shows above the message.
std::string MessageHeader(const TZivovaDuvModuleOptions& options);

}  // namespace zivovaduv
