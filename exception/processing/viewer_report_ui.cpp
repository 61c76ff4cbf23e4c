/*
 * Turns a dialog request and its report into what the viewer shows, and drives the viewer's
 * dialogs through one TViewerChannel. BuildViewerShowRequest fills the head from the record's
 * options and the texts from the request. It then fills three lists from the report: call stack,
 * modules and processes, each row being an image index, a flag, a number and column texts.
 * TViewerReportUi keeps one TDialogOutcomeState across the showings of a report, clears it on the
 * first, and copies the user's choices back into the request after each dialog. FindReportViewer
 * picks the viewer program to start.
 */
#include "exception/processing/viewer_report_ui.h"

#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/capture/modules/module_texts.h"
#include "exception/capture/stack/address_info.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/zivovaduv_component.h"
#include "exception/report/text/list_sections.h"
#include "exception/report/text/stack_table.h"
#include "exception/report/window_utils/process_windows.h"

namespace zivovaduv {

namespace {

namespace fs = std::filesystem;

// Images of the viewer's lists: libraries, packages, programs, source lines.
constexpr int kImageLibrary = 0;
constexpr int kImageProgram = 2;
constexpr int kImageSource = 3;

// Sixteen upper-case hex digits, zero-padded: 0x1A2B gives "0000000000001A2B". The buffer holds
// the 16 digits and the terminator.
std::string Hex(std::uintptr_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016zX", static_cast<std::size_t>(value));
    return text;
}

std::string FileNameOnly(const std::string& path) {
    return fs::path(path).filename().string();
}

// Only a program gets the program image; every other module type shows as a library.
int ModuleImage(std::uint8_t moduleType) {
    return moduleType == kModuleTypeProgram ? kImageProgram : kImageLibrary;
}

// The call stack grouped as the report groups it, each group under the report's thread line.
void AddCallStackRows(const TZivovaDuvModuleOptions& options, const TReportData& report,
                      std::vector<TViewerRow>& rows) {
    for (const TStackLine& line : ShownStackLines(options, report, true)) {
        const TReportStackItem& item = *line.Item;
        // A group's first line is preceded by a header row with no image (-1) and the thread's
        // text. Its number is 1 for the exception's thread and 2 for any other.
        if (line.OpensGroup) {
            rows.push_back(
                {-1,
                 true,
                 line.ExceptionThread ? 1 : 2,
                 {ThreadLineText(options, item, line.ExceptionThread, report.Threads, true)}});
        }
        // The link time of the item's module as the jump to source passes it on: the bits of
        // its 8-byte date-time value; 0 without a module.
        const std::uint64_t linkTime = std::bit_cast<std::uint64_t>(item.ModuleLinkTime);
        rows.push_back({item.Kind == kAddressLine     ? kImageSource
                        : item.ModuleFileName.empty() ? -1
                                                      : ModuleImage(item.ModuleType),
                        false,
                        item.RaisedHere ? 1 : 0,
                        {Hex(item.Address), FileNameOnly(item.ModuleFileName), item.UnitName,
                         item.ClassName, item.ProcedureName,
                         item.Line != 0 ? std::to_string(item.Line) + "[" +
                                              std::to_string(item.LineOffset) + "]"
                                        : "",
                         std::to_string(item.ModuleFileName.empty() ? 0 : linkTime)}});
    }
}

// In the order of the viewer's columns: handle, name, description, version, size, modified,
// path.
void AddModuleRows(const TReportData& report, std::vector<TViewerRow>& rows) {
    for (const TReportModuleInfo& module : report.Modules) {
        // The file name is split: the name alone goes in the second column and its folder in the
        // last.
        rows.push_back({ModuleImage(module.ModuleType),
                        false,
                        0,
                        {Hex(module.Handle), FileNameOnly(module.FileName), module.Description,
                         VersionToMask(module.Version), SizeToKbText(module.Size),
                         FileDateText(module.FileDate), ExtractFolder(module.FileName)}});
    }
}

void AddProcessRows(const TReportData& report, std::vector<TViewerRow>& rows) {
    for (const TReportProcessInfo& process : report.Processes) {
        // Every process row takes the program image. Memory goes through the same KB text as a
        // module's size, and the thread count through IntToStrOrUnknown.
        rows.push_back({kImageProgram,
                        false,
                        0,
                        {std::to_string(process.ProcessID), FileNameOnly(process.FileName),
                         process.Description, VersionToMask(process.Version),
                         SizeToKbText(process.Memory), process.Priority,
                         IntToStrOrUnknown(process.Threads), ExtractFolder(process.FileName)}});
    }
}

// True only for a variable that exists and is not empty, so one set to an empty value counts as
// unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
}

}  // namespace

bool TViewerReportUi::Start(const std::string& viewerPath) {
    return channel_.Start(viewerPath);
}

void TViewerReportUi::Stop() {
    channel_.Stop();
}

TViewerShowRequest BuildViewerShowRequest(const TDialogRequest& request) {
    const TZivovaDuvExceptionRecord& record = request.Record;
    TViewerShowRequest show;
    // Without options, the head's option fields and the customized texts keep the values of a
    // freshly made TViewerShowRequest.
    if (record.Options != nullptr) {
        const TZivovaDuvModuleOptions& options = *record.Options;
        show.Head.DialogOptions = options.DialogOptions();
        show.Head.LogOptions = options.LogOptions();
        show.Head.TerminateAction = options.TerminateAction();
        // The terminate choice appears only past the limit: with TerminateAfterErrors 3, the
        // fourth exception gives 1 and the third gives 0.
        show.Head.ShowTerminate = request.ExceptionCount > options.TerminateAfterErrors() ? 1 : 0;
        show.Texts[kFieldSupportURL] = options.SupportURL();
        show.Head.AttachOptions = options.AttachOptions();
        show.Head.AutoCloseSeconds = options.AutoCloseSeconds();
        show.Head.DetailsStartPage = options.DetailsStartPage();
        // Sending is offered when either the email or the web send mode is nonzero.
        show.Head.SendOffered = options.EmailSendMode() != 0 || options.WebSendMode() != 0;
        for (int i = 0; i < kCustomizedTextCount; ++i) {
            show.SetCustomizedText(i, options.Text(i));
        }
    }
    // A first showing beeps; a repeated showing of the same report does not, and is flagged as
    // repeated.
    show.Head.Beep = request.FirstCall ? 1 : 0;
    show.Head.RepeatedShowing = request.FirstCall ? 0 : 1;
    show.Texts[kFieldMessage] = request.Message;
    show.Texts[kFieldGeneralText] = request.GeneralText;
    show.Texts[kFieldAssemblerText] = request.AssemblerText;
    show.Texts[kFieldCPUText] = request.CPUText;
    // The lists are filled only when a report has been built; the texts above are set either way.
    if (request.Report != nullptr) {
        // The call stack needs options to lay out its lines, so a record without options uses one
        // constructed from ("", false).
        const TZivovaDuvModuleOptions texts("", false);
        AddCallStackRows(record.Options != nullptr ? *record.Options : texts, *request.Report,
                         show.Lists[kListCallStack]);
        AddModuleRows(*request.Report, show.Lists[kListModules]);
        AddProcessRows(*request.Report, show.Lists[kListProcesses]);
    }
    return show;
}

void TViewerReportUi::ShowExceptionDialog(TDialogRequest& request) {
    // Only the first showing starts from a cleared outcome, so later showings of the same report
    // carry the earlier choices. The request's dialog type, send and screenshot choices then
    // overwrite theirs.
    if (request.FirstCall) {
        state_ = TDialogOutcomeState{};
    }
    state_.WorkingType = static_cast<std::uint8_t>(request.DialogType);
    state_.SendChosen = request.SendChosen;
    state_.AttachScreenshot = request.AttachScreenshot;
    TZivovaDuvExceptionRecord& record = request.Record;
    TExceptionDialogEvents events;
    // Button handlers run in the thread that raised the exception, like the other events. close
    // starts false, so a handler that does nothing keeps the dialog open.
    events.OnCustomButton = [&record] {
        bool close = false;
        RunInExceptionThread([&] { CustomButtonClick(record, close); });
        return close;
    };
    events.OnTerminating = [&record] {
        // execute starts true: terminating goes ahead unless a handler clears it.
        bool execute = true;
        RunInExceptionThread(
            [&] { ExceptionActionNotify(record, TZivovaDuvActionType::atTerminating, execute); });
        return execute;
    };
    zivovaduv::ShowExceptionDialog(channel_, BuildViewerShowRequest(request), events, state_,
                                   {&record.ReportText});
    // The outcome goes back into the request so the caller sees what the user chose.
    request.DialogType = state_.WorkingType;
    request.SendChosen = state_.SendChosen;
    request.AttachScreenshot = state_.AttachScreenshot;
    request.CopyToClipboard = state_.CopyToClipboard;
    request.ReproduceText = state_.ReproduceText;
    if (state_.TerminateRequested) {
        // Without options, the terminate action passed on is 1.
        SetTerminateApplication(record.Options != nullptr ? record.Options->TerminateAction() : 1);
    }
}

void TViewerReportUi::ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record,
                                                 std::string& reproduceText) {
    // The request is built from the record alone. The viewer's answer lands in the shared state_,
    // which is where the reproduce text is read from.
    TDialogRequest request(record);
    zivovaduv::ShowRequestDialog(channel_, BuildViewerShowRequest(request), state_,
                                 {&record.ReportText});
    reproduceText = state_.ReproduceText;
}

void TViewerReportUi::ReadyForNextReport() {
    channel_.Restart();
}

bool TViewerReportUi::DialogOnScreen() const {
    return channel_.Showing();
}

void TViewerReportUi::CopyTextToClipboard(const std::string& text) {
    channel_.CopyTextToClipboard(text);
}

void TViewerReportUi::BringApplicationToFront() {
    zivovaduv::BringApplicationToFront(getpid());
}

std::string FindReportViewer() {
    // An explicit viewer path is returned as set, without checking that it exists or can run.
    if (Set("ZIVOVADUV_VIEWER")) {
        return std::getenv("ZIVOVADUV_VIEWER");
    }
    // With neither an X11 nor a Wayland display there is nothing to show dialogs on, so no viewer
    // is looked for.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        return {};
    }
    std::error_code error;
    // When /proc/self/exe cannot be read, the path is empty and this candidate is the bare name,
    // which access resolves against the working directory.
    std::vector<fs::path> candidates{fs::read_symlink("/proc/self/exe", error).parent_path() /
                                     "zivovaduv-viewer"};
    if (Set("VELKORAN_BINARY_DIR")) {
        candidates.push_back(fs::path(std::getenv("VELKORAN_BINARY_DIR")) / "exception" / "report" /
                             "viewer" / "zivovaduv-viewer");
    }
    for (const fs::path& candidate : candidates) {
        // The first executable candidate wins, so the copy next to the program comes before the
        // build folder's.
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

}  // namespace zivovaduv
