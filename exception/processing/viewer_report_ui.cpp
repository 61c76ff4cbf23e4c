#include "exception/processing/viewer_report_ui.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "exception/capture/modules/module_texts.h"
#include "exception/capture/options/module_options.h"
#include "exception/capture/stack/address_info.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/zivovaduv_component.h"

namespace zivovaduv {

namespace {

namespace fs = std::filesystem;

// Images of the viewer's lists.
constexpr int kImageProgram = 0;
constexpr int kImageLibrary = 1;

// Marks a dialog of the viewer as on the screen for as long as it lives.
class TShowing {
  public:
    explicit TShowing(std::atomic<bool>& showing) : showing_(showing) { showing_.store(true); }
    ~TShowing() { showing_.store(false); }
    TShowing(const TShowing&) = delete;
    TShowing& operator=(const TShowing&) = delete;

  private:
    std::atomic<bool>& showing_;
};

std::string Hex(std::uintptr_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016zX", static_cast<std::size_t>(value));
    return text;
}

std::string FileNameOnly(const std::string& path) {
    return fs::path(path).filename().string();
}

// The call stack grouped by thread, the exception's thread first as the list holds it.
void AddCallStackRows(const TZivovaDuvStackList& stack, pid_t exceptionThread,
                      std::vector<TViewerRow>& rows) {
    std::uint32_t thread = 0;
    for (std::size_t i = 0; i < stack.Count(); ++i) {
        const TZivovaDuvAddressInfo& item = stack.GetItem(i);
        if (i == 0 || item.ThreadID != thread) {
            thread = item.ThreadID;
            const bool own = thread == static_cast<std::uint32_t>(exceptionThread);
            rows.push_back(
                {-1,
                 true,
                 own ? 1 : 2,
                 {(own ? "Exception Thread: ID=" : "Thread: ID=") + std::to_string(thread)}});
        }
        const bool program = item.Module && item.Module->ModuleType == kModuleTypeProgram;
        rows.push_back({item.Module ? (program ? kImageProgram : kImageLibrary) : -1,
                        false,
                        item.Flag1 != 0 ? 1 : 0,
                        {Hex(item.Address), item.Module ? FileNameOnly(item.Module->FileName) : "",
                         item.UnitName, item.ClassName, item.ProcName,
                         item.Line != 0 ? std::to_string(item.Line) + "[" +
                                              std::to_string(item.LineOffset) + "]"
                                        : ""}});
    }
}

void AddModuleRows(const TZivovaDuvModulesList& modules, std::vector<TViewerRow>& rows) {
    for (std::size_t i = 0; i < modules.Count(); ++i) {
        const TZivovaDuvModuleInfo& module = *modules.GetItem(i);
        rows.push_back({module.ModuleType == kModuleTypeProgram ? kImageProgram : kImageLibrary,
                        false,
                        0,
                        {Hex(module.Handle), FileNameOnly(module.FileName),
                         std::to_string(module.Size), module.Version, module.Description,
                         fs::path(module.FileName).parent_path().string()}});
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

TViewerShowRequest TViewerReportUi::BuildRequest(const TDialogRequest& request) const {
    const TZivovaDuvExceptionRecord& record = request.Record;
    TViewerShowRequest show;
    if (record.Options != nullptr) {
        const TZivovaDuvModuleOptions& options = *record.Options;
        show.Head.DialogOptions = options.DialogOptions();
        show.Head.LogOptions = options.LogOptions();
        show.Head.TerminateAction = options.TerminateAction();
        show.Head.AttachOptions = options.AttachOptions();
        show.Head.SendOffered = options.EmailSendMode() != 0 || options.WebSendMode() != 0;
        for (int i = 0; i < kCustomizedTextCount; ++i) {
            show.SetCustomizedText(i, options.Text(i));
        }
    }
    show.Head.Beep = request.FirstCall ? 1 : 0;
    show.Head.RepeatedShowing = request.FirstCall ? 0 : 1;
    show.Texts[kFieldMessage] = request.Message;
    show.Texts[kFieldGeneralText] = record.ReportText;
    if (record.CallStack != nullptr) {
        AddCallStackRows(*record.CallStack, record.ExceptionThreadID, show.Lists[kListCallStack]);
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
    {
        TShowing showing(showing_);
        zivovaduv::ShowExceptionDialog(channel_, BuildRequest(request), events, state_,
                                       {&record.ReportText});
    }
    request.DialogType = state_.WorkingType;
    request.SendChosen = state_.SendChosen;
    request.AttachScreenshot = state_.AttachScreenshot;
    request.CopyToClipboard = state_.CopyToClipboard;
    if (state_.TerminateRequested) {
        SetTerminateApplication(record.Options != nullptr ? record.Options->TerminateAction() : 1);
    }
}

void TViewerReportUi::ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record) {
    const TZivovaDuvModuleOptions* options = record.Options;
    if (options == nullptr || !RequestDialogWanted(options->LogOptions(), true, false,
                                                   state_.SendChosen, options->SaveLogFile())) {
        return;
    }
    TDialogRequest request(record);
    TShowing showing(showing_);
    zivovaduv::ShowRequestDialog(channel_, BuildRequest(request), state_, {&record.ReportText});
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
