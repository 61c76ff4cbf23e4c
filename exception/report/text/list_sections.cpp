/*
 * Renders the modules and processes lists as bordered text tables through TTextTable. Each builder
 * first checks the modules-and-processes log bit; when it is clear, the builder returns the empty
 * section for its caption. Otherwise it adds one row per record and hands the table to Finish,
 * which writes the caption, the rows and a closing rule. FileDateText formats the file times shown
 * in the modules table.
 */
#include "exception/report/text/list_sections.h"

#include <algorithm>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/modules/module_texts.h"
#include "exception/report/text/text_table.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kHandleDigits = 16;

// The rule spans the columns and their bars.
std::string Finish(const TTextTable& table, std::size_t columns, std::string_view caption) {
    // A table of n columns has n + 1 bars. For example, 7 module columns give 8 bars, so the
    // closing rule is TotalWidth() + 8 dashes long.
    const std::size_t extra = columns + 1;
    std::string text = table.Start(caption, extra) + "\r\n";
    for (const auto& row : table.Rows()) {
        text += table.Row(row);
    }
    return text + std::string(table.TotalWidth() + extra, '-') + "\r\n\r\n";
}

}  // namespace

std::string FileDateText(std::time_t date) {
    std::tm local{};
    // The date is converted in the local time zone. The result of localtime_r is not checked, and
    // local starts zeroed.
    localtime_r(&date, &local);
    char text[32];
    // The formatted text has 19 characters for a four-digit year, which fits the 32-byte buffer
    // with its terminating zero.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string BuildModulesSection(const TZivovaDuvModuleOptions& options, const TReportData& data) {
    if ((options.LogOptions() & kLogModulesAndProcesses) == 0) {
        return EmptySection(options.Text(ztModulesHeader));
    }
    const std::string& handle = options.Text(ztModuleHandleColumn);
    // Handles fill their column, however wide its caption makes it.
    const int digits = static_cast<int>(std::max(kHandleDigits, handle.size()));
    TTextTable table({handle, options.Text(ztModuleNameColumn),
                      options.Text(ztModuleDescriptionColumn), options.Text(ztModuleVersionColumn),
                      options.Text(ztModuleSizeColumn), options.Text(ztModuleModifiedColumn),
                      options.Text(ztModulePathColumn)});
    for (const TReportModuleInfo& module : data.Modules) {
        // One full FileName supplies two cells: the name in the second column and the folder in
        // the last.
        table.AddRow({IntToHex(module.Handle, digits), ExtractFileName(module.FileName),
                      module.Description, module.Version, std::to_string(module.Size),
                      FileDateText(module.FileDate), ExtractFolder(module.FileName)});
    }
    // The 7 must equal the number of column captions given to the table, or the closing rule will
    // not match the table's width.
    return Finish(table, 7, options.Text(ztModulesHeader));
}

std::string BuildProcessesSection(const TZivovaDuvModuleOptions& options, const TReportData& data) {
    if ((options.LogOptions() & kLogModulesAndProcesses) == 0) {
        return EmptySection(options.Text(ztProcessesHeader));
    }
    TTextTable table({options.Text(ztProcessIDColumn), options.Text(ztProcessNameColumn),
                      options.Text(ztProcessDescriptionColumn),
                      options.Text(ztProcessVersionColumn), options.Text(ztProcessMemoryColumn),
                      options.Text(ztProcessPriorityColumn), options.Text(ztProcessThreadsColumn),
                      options.Text(ztProcessPathColumn)});
    for (const TReportProcessInfo& process : data.Processes) {
        table.AddRow({std::to_string(process.ProcessID), ExtractFileName(process.FileName),
                      process.Description, process.Version, std::to_string(process.Memory),
                      process.Priority, IntToStrOrUnknown(process.Threads),
                      ExtractFolder(process.FileName)});
    }
    return Finish(table, 8, options.Text(ztProcessesHeader));
}

}  // namespace zivovaduv
