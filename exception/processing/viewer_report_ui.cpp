#include "exception/processing/viewer_report_ui.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "exception/capture/modules/module_texts.h"
#include "exception/capture/options/module_options.h"
#include "exception/capture/stack/address_info.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/zivovaduv_component.h"
#include "exception/report/text/list_sections.h"
#include "exception/report/text/stack_table.h"

namespace zivovaduv {

namespace {

namespace fs = std::filesystem;

// Images of the viewer's lists: libraries, packages, programs.
constexpr int kImageLibrary = 0;
constexpr int kImageProgram = 2;

std::string Hex(std::uintptr_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016zX", static_cast<std::size_t>(value));
    return text;
}

std::string FileNameOnly(const std::string& path) {
    return fs::path(path).filename().string();
}

int ModuleImage(const TZivovaDuvModuleInfo& module) {
    return module.ModuleType == kModuleTypeProgram ? kImageProgram : kImageLibrary;
}

// The link time of an item's module as the jump to source passes it on: the bits of its
// 8-byte date-time value; 0 without a module.
std::string LinkTimeText(const TZivovaDuvModuleInfo* module) {
    return std::to_string(module != nullptr ? std::bit_cast<std::uint64_t>(module->LinkTime) : 0);
}

// The call stack grouped as the report groups it, each group under the report's thread line.
void AddCallStackRows(const TZivovaDuvModuleOptions& options, const TZivovaDuvStackList& stack,
                      pid_t exceptionThread, std::vector<TViewerRow>& rows) {
    std::vector<TReportThreadInfo> threads;
    std::optional<TReportStackItem> previous;
    bool exceptionStackSeen = false;
    for (std::size_t i = 0; i < stack.Count(); ++i) {
        const TZivovaDuvAddressInfo& info = stack.GetItem(i);
        const bool first =
            !exceptionStackSeen && info.ThreadID == static_cast<std::uint32_t>(exceptionThread);
        exceptionStackSeen = exceptionStackSeen || first;
        const TReportStackItem item = ReportStackItem(info, first);
        if (StartsStackGroup(previous ? &*previous : nullptr, item)) {
            if (std::none_of(threads.begin(), threads.end(),
                             [&](const auto& t) { return t.ThreadID == item.ThreadID; })) {
                threads.push_back(ReportThreadInfo(static_cast<pid_t>(item.ThreadID)));
            }
            rows.push_back({-1,
                            true,
                            item.ExceptionThread ? 1 : 2,
                            {ThreadLineText(options, item, threads, true)}});
        }
        previous = item;
        rows.push_back({info.Module ? ModuleImage(*info.Module) : -1,
                        false,
                        info.Flag1 != 0 ? 1 : 0,
                        {Hex(info.Address), info.Module ? FileNameOnly(info.Module->FileName) : "",
                         info.UnitName, info.ClassName, info.ProcName,
                         info.Line != 0 ? std::to_string(info.Line) + "[" +
                                              std::to_string(info.LineOffset) + "]"
                                        : "",
                         LinkTimeText(info.Module.get())}});
    }
}

// In the order of the viewer's columns: handle, name, description, version, size, modified,
// path.
void AddModuleRows(const TZivovaDuvModulesList& modules, std::vector<TViewerRow>& rows) {
    for (std::size_t i = 0; i < modules.Count(); ++i) {
        const TZivovaDuvModuleInfo& module = *modules.GetItem(i);
        rows.push_back({ModuleImage(module),
                        false,
                        0,
                        {Hex(module.Handle), FileNameOnly(module.FileName), module.Description,
                         module.Version, std::to_string(module.Size), FileDateText(module.FileDate),
                         FolderOf(module.FileName)}});
    }
}

void AddProcessRows(const TZivovaDuvProcessesList& processes, std::vector<TViewerRow>& rows) {
    for (std::size_t i = 0; i < processes.Count(); ++i) {
        const TZivovaDuvProcessInfo& process = processes.GetItem(i);
        rows.push_back({kImageProgram,
                        false,
                        0,
                        {std::to_string(process.ProcessID), FileNameOnly(process.FileName),
                         process.Description, process.Version, std::to_string(process.Memory),
                         PriorityClassToText(process.PriorityClass),
                         process.Threads == 0 ? "??" : std::to_string(process.Threads),
                         fs::path(process.FileName).parent_path().string()}});
    }
}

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
    if (record.Options != nullptr) {
        const TZivovaDuvModuleOptions& options = *record.Options;
        show.Head.DialogOptions = options.DialogOptions();
        show.Head.LogOptions = options.LogOptions();
        show.Head.TerminateAction = options.TerminateAction();
        show.Head.ShowTerminate = request.ExceptionCount > options.TerminateAfterErrors() ? 1 : 0;
        show.Texts[kFieldSupportURL] = options.SupportURL();
        show.Head.AttachOptions = options.AttachOptions();
        show.Head.SendOffered = options.EmailSendMode() != 0 || options.WebSendMode() != 0;
        for (int i = 0; i < kCustomizedTextCount; ++i) {
            show.SetCustomizedText(i, options.Text(i));
        }
    }
    show.Head.Beep = request.FirstCall ? 1 : 0;
    show.Head.RepeatedShowing = request.FirstCall ? 0 : 1;
    show.Texts[kFieldMessage] = request.Message;
    show.Texts[kFieldGeneralText] = request.GeneralText;
    show.Texts[kFieldAssemblerText] = request.AssemblerText;
    show.Texts[kFieldCPUText] = request.CPUText;
    if (record.CallStack != nullptr) {
        const TZivovaDuvModuleOptions texts("", false);
        AddCallStackRows(record.Options != nullptr ? *record.Options : texts, *record.CallStack,
                         record.ExceptionThreadID, show.Lists[kListCallStack]);
    }
    if (record.ModulesList != nullptr) {
        AddModuleRows(*record.ModulesList, show.Lists[kListModules]);
    }
    if (record.ProcessesList != nullptr) {
        AddProcessRows(*record.ProcessesList, show.Lists[kListProcesses]);
    }
    return show;
}

void TViewerReportUi::ShowExceptionDialog(TDialogRequest& request) {
    if (request.FirstCall) {
        state_ = TDialogOutcomeState{};
    }
    state_.WorkingType = static_cast<std::uint8_t>(request.DialogType);
    state_.SendChosen = request.SendChosen;
    state_.AttachScreenshot = request.AttachScreenshot;
    TZivovaDuvExceptionRecord& record = request.Record;
    TExceptionDialogEvents events;
    events.OnCustomButton = [&record] {
        bool close = false;
        RunInExceptionThread([&] { CustomButtonClick(record, close); });
        return close;
    };
    events.OnTerminating = [&record] {
        bool execute = true;
        RunInExceptionThread(
            [&] { ExceptionActionNotify(record, TZivovaDuvActionType::atTerminating, execute); });
        return execute;
    };
    zivovaduv::ShowExceptionDialog(channel_, BuildViewerShowRequest(request), events, state_,
                                   {&record.ReportText});
    request.DialogType = state_.WorkingType;
    request.SendChosen = state_.SendChosen;
    request.AttachScreenshot = state_.AttachScreenshot;
    request.CopyToClipboard = state_.CopyToClipboard;
    if (state_.TerminateRequested) {
        SetTerminateApplication(record.Options != nullptr ? record.Options->TerminateAction() : 1);
    }
}

void TViewerReportUi::ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record) {
    TDialogRequest request(record);
    zivovaduv::ShowRequestDialog(channel_, BuildViewerShowRequest(request), state_,
                                 {&record.ReportText});
}

bool TViewerReportUi::DialogOnScreen() const {
    return channel_.Showing();
}

void TViewerReportUi::CopyTextToClipboard(const std::string& text) {
    channel_.CopyTextToClipboard(text);
}

std::string FindReportViewer() {
    if (Set("ZIVOVADUV_VIEWER")) {
        return std::getenv("ZIVOVADUV_VIEWER");
    }
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        return {};
    }
    std::error_code error;
    std::vector<fs::path> candidates{fs::read_symlink("/proc/self/exe", error).parent_path() /
                                     "zivovaduv-viewer"};
    if (Set("VELKORAN_BINARY_DIR")) {
        candidates.push_back(fs::path(std::getenv("VELKORAN_BINARY_DIR")) / "exception" / "report" /
                             "viewer" / "zivovaduv-viewer");
    }
    for (const fs::path& candidate : candidates) {
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

}  // namespace zivovaduv
