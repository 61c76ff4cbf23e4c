/*
 * Assembles the whole plain-text report from the section builders. BuildReportText fills the five
 * parts of TReportText. InsertCustomDataSection may extend General afterwards, and Report joins
 * the parts. Custom data must therefore be inserted before Report is called for it to appear.
 */
#include "exception/report/text/report_text.h"

#include "exception/base/options/module_options.h"
#include "exception/report/text/cpu_text.h"
#include "exception/report/text/general_sections.h"
#include "exception/report/text/list_sections.h"
#include "exception/report/text/stack_table.h"

namespace zivovaduv {

namespace {

// An empty line ends the general part, so its last field's value ends there too.
std::string_view GeneralEnd(const std::string& general) {
    // If the general text already ends with an empty line, nothing is added; this avoids a second
    // blank line.
    return general.ends_with("\r\n\r\n") ? "" : "\r\n\r\n";
}

}  // namespace

std::string TReportText::Report() const {
    // A CR LF follows the assembler caption and another follows the dump. When the dump is empty,
    // this leaves an empty line between the caption and the CPU text.
    return General + std::string(GeneralEnd(General)) + Tables + AssemblerCaption + "\r\n" +
           AssemblerText + "\r\n" + CPU;
}

TReportText BuildReportText(const TZivovaDuvModuleOptions& options, const TReportData& data) {
    TReportText text;
    text.General = BuildGeneralSections(options, data);
    text.Tables = BuildCallStackSection(options, data) + BuildModulesSection(options, data) +
                  BuildProcessesSection(options, data);
    TAssemblerSection assembler = BuildAssemblerSection(options, data);
    text.AssemblerCaption = std::move(assembler.Caption);
    text.AssemblerText = std::move(assembler.Text);
    text.CPU = BuildCPUText(options, data);
    return text;
}

void InsertCustomDataSection(TReportText& text, const TZivovaDuvModuleOptions& options,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
    // An empty list, or a clear show bit 47, adds nothing and leaves General as it was.
    if (fields.empty() || !IsShowBitSet(options, kCustomDataShowBit)) {
        return;
    }
    text.General += std::string(GeneralEnd(text.General)) + CustomDataSection(options, fields);
}

std::string MessageHeader(const TZivovaDuvModuleOptions& options) {
    return options.Text(ztDialogMessageHeader) + "\r\n\r\n";
}

}  // namespace zivovaduv
