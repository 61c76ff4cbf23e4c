/*
 * Lays out the call-stack section. ShownStackLines filters the items by the walk flags. It then
 * groups consecutive shown items by thread and running state, marking the first group of the
 * exception thread and each leak. BuildCallStackSection puts the shown items into a TTextTable and
 * writes a boxed header line from ThreadLineText above each group, between thread rules. Table
 * rows and TStackLine entries share one index.
 */
#include "exception/report/text/stack_table.h"

#include <algorithm>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/modules/module_info.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/report/text/text_table.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kAddressDigits = 16;
// Between the columns' "|" the thread lines span the widths plus the inner bars.
constexpr std::size_t kInnerBars = 5;
// Six columns have seven bars, which the outer rule adds to the table width; the thread lines add
// only the five bars between the columns.
constexpr std::size_t kOuterBars = 7;

std::string LineCell(const TReportStackItem& item) {
    return item.Line == 0 ? std::string()
                          : std::to_string(item.Line) + "[" + std::to_string(item.LineOffset) + "]";
}

std::vector<std::string> Cells(const TReportStackItem& item) {
    return {IntToHex(item.Address, kAddressDigits),
            ExtractFileName(item.ModuleFileName),
            item.UnitName,
            item.ClassName,
            item.ProcedureName,
            LineCell(item)};
}

}  // namespace

bool IsStackItemShown(const TZivovaDuvModuleOptions& options, const TReportStackItem& item) {
    // Leaks are always shown. For any other item, Kind selects a bit of the walk flags, for
    // example Kind 4 tests 1u << 4. Kinds of 8 and above are rejected before the shift.
    return item.Leak || (item.Kind < 8 && (WalkFlagsFromStackOptions(options.StackOptions()) &
                                           (1u << item.Kind)) != 0);
}

std::string ThreadLineText(const TZivovaDuvModuleOptions& options, const TReportStackItem& item,
                           bool exceptionThread, const std::vector<TReportThreadInfo>& threads,
                           bool marked) {
    if (item.Leak) {
        const TReportLeak& leak = *item.Leak;
        // A leak header replaces the type name "Data" with its customised text; other type names
        // appear unchanged.
        return std::string(marked ? "+" : "") + options.Text(ztMemoryLeak) + ": " +
               options.Text(ztLeakType) + "=" +
               (leak.TypeName == "Data" ? options.Text(ztLeakData) : leak.TypeName) + "; " +
               options.Text(ztLeakTotalSize) + "=" + std::to_string(leak.TotalSize) + "; " +
               options.Text(ztLeakCount) + "=" + std::to_string(leak.Count);
    }
    std::string text;
    // The calling-thread case is tested first, so a calling thread is never labelled as the
    // exception thread.
    if (!item.RunningThread) {
        text = options.Text(ztCallingThread) + ": ";
    } else if (exceptionThread) {
        text = std::string(marked ? "*" : "") + options.Text(ztExceptionThread) + ": ";
    } else {
        text = options.Text(ztRunningThread) + ": ";
    }
    const auto thread = std::find_if(threads.begin(), threads.end(),
                                     [&](const auto& t) { return t.ThreadID == item.ThreadID; });
    const bool known = thread != threads.end();
    text += options.Text(ztThreadID) + "=" + std::to_string(item.ThreadID) + "; " +
            options.Text(ztThreadPriority) + "=" + (known ? thread->Priority : "??");
    // When marked, the class part is written even for an unknown thread, with an empty value.
    if (marked || (known && !thread->ClassName.empty())) {
        text += "; " + options.Text(ztThreadClass) + "=" + (known ? thread->ClassName : "");
    }
    if (known && thread->Main) {
        text += "; [" + options.Text(ztThreadMain) + "]";
    }
    return text;
}

std::vector<TStackLine> ShownStackLines(const TZivovaDuvModuleOptions& options,
                                        const TReportData& data, bool forDialog) {
    std::vector<TStackLine> lines;
    const TReportStackItem* previous = nullptr;
    bool exceptionThreadSeen = false;
    bool inLeak = false;
    for (const TReportStackItem& item : data.CallStack) {
        if (!IsStackItemShown(options, item) ||
            (forDialog && item.Kind == 3 && item.ModuleType == kModuleTypeProgram)) {
            continue;
        }
        // The group is judged against the previous shown item, not the previous item in CallStack,
        // so filtered items do not split a group.
        const bool sameGroup = previous != nullptr && item.ThreadID == previous->ThreadID &&
                               item.RunningThread == previous->RunningThread;
        // Only the first item of a leak is marked; the rest of its stack follows it in the
        // same thread and stays under the leak's header.
        inLeak = item.Leak.has_value() || (inLeak && sameGroup);
        // Only the first qualifying group is the exception thread. Later groups of the same
        // thread, and any stack under a leak, are shown as ordinary groups.
        const bool exceptionThread = !exceptionThreadSeen && !inLeak && item.RunningThread &&
                                     item.ThreadID == data.ExceptionThreadID;
        exceptionThreadSeen = exceptionThreadSeen || exceptionThread;
        // The start of the exception thread and every leak each open a new header, even when they
        // continue the same thread as the item before them.
        const bool opens = !sameGroup || exceptionThread || item.Leak.has_value();
        lines.push_back({&item, opens, exceptionThread});
        previous = &item;
    }
    return lines;
}

std::string BuildCallStackSection(const TZivovaDuvModuleOptions& options, const TReportData& data) {
    TTextTable table(
        {options.Text(ztStackAddress), options.Text(ztStackModule), options.Text(ztStackUnit),
         options.Text(ztStackClass), options.Text(ztStackProcedure), options.Text(ztStackLine)},
        {kAddressDigits});
    const std::vector<TStackLine> lines = ShownStackLines(options, data);
    for (const TStackLine& line : lines) {
        table.AddRow(Cells(*line.Item));
    }
    const std::size_t inner = table.TotalWidth() + kInnerBars;
    const std::string threadRule = "|" + std::string(inner, '-') + "|\r\n";
    auto threadLine = [&](const std::string& text) {
        return "|" + PadRight(text, inner) + "|\r\n";
    };

    std::string rows;
    // The reservation is an estimate of one row per line, so that the appends rarely reallocate.
    rows.reserve(lines.size() * (inner + 4));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TReportStackItem& item = *lines[i].Item;
        if (lines[i].OpensGroup) {
            // The first group needs no rule above it, because Start supplies the top. A running
            // thread after another group also gets an empty spacer line.
            if (i > 0) {
                rows += threadRule;
                if (item.RunningThread) {
                    rows += threadLine("");
                }
            }
            rows += threadLine(
                ThreadLineText(options, item, lines[i].ExceptionThread, data.Threads, true));
            rows += threadRule;
        }
        // Lines and table rows were added in the same order, so the index i picks the matching
        // row.
        rows += table.Row(table.Rows()[i]);
    }
    const std::string rule(table.TotalWidth() + kOuterBars, '-');
    return table.Start(options.Text(ztCallStackHeader), kOuterBars) + "\r\n" + rows + rule +
           "\r\n\r\n";
}

}  // namespace zivovaduv
