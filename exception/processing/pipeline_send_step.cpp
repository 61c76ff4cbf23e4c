/*
 * Connects exception processing to the report sender. TPipelineSendStep constructs its sender with
 * itself in both roles, one of them its dialogs. SendReport turns a request into report data and
 * starts the send. The sender's notifications and requests come back here and reach the program's
 * event handlers with the send's own options put into the exception record for as long as the
 * handlers run. Dialog calls go on to whatever TSendDialogs the program installed through
 * SetSendDialogs; the pointer is atomic because a send may run on a thread of its own.
 */
#include "exception/processing/pipeline_send_step.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "exception/capture/modules/module_texts.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_state.h"
#include "exception/processing/processing_state.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/zivovaduv_component.h"

namespace zivovaduv {

namespace {

// The record the send's events name: the exception being processed, else the last one (a
// send on a thread of its own outlives its processing). Handlers see the send's own options
// through it while they run.
template <typename TEvent>
void RaiseWithOptions(TZivovaDuvModuleOptions& options, TEvent event) {
    // A send running on a thread of its own may outlive its processing; it then finds no exception
    // in progress and falls back to the last record kept in the processing state.
    TZivovaDuvExceptionRecord* inProgress = ExceptionInProgress();
    TZivovaDuvExceptionRecord& record =
        inProgress != nullptr ? *inProgress : ProcessingState().Record;
    // RunInExceptionThread does nothing once LateFinalization is set; the handlers are then
    // skipped and execute, retry and the file lists keep what they held on entry.
    RunInExceptionThread([&] {
        // The previous options are restored on a normal return and on a throw alike, so a throwing
        // handler never leaves the record pointing at options owned by the send.
        TZivovaDuvModuleOptions* before = record.Options;
        record.Options = &options;
        try {
            event(record);
        } catch (...) {
            record.Options = before;
            throw;
        }
        record.Options = before;
    });
}

// The key of the names in the debug data of the exception's module, for the XML copy of the
// report: the pass phrase the module carries, else the one the program gives when asked
// (OnPasswordRequest); none when neither is known.
std::optional<TEAKey> DebugDataKey(TZivovaDuvExceptionRecord& record) {
    // The exception's own module is tried first; when it is unknown or carries no debug data, the
    // program's module is used instead.
    TZivovaDuvModuleRef module = FindModuleInfoByAddr(record.ExceptionAddress);
    if (!module || !module->DebugData) {
        module = FindModuleInfo(MainModuleHandle());
    }
    std::string password = module ? module->Password : std::string();
    // The program is asked for a pass phrase only when the module carries none; if the request is
    // skipped or the handler leaves it empty, no key is made.
    if (password.empty()) {
        RunInExceptionThread([&] { PasswordRequest(record, password); });
    }
    if (password.empty()) {
        return std::nullopt;
    }
    TEAKey key;
    TEASetKey(key, password);
    return key;
}

}  // namespace

// The sender receives this step for both of its references.
TPipelineSendStep::TPipelineSendStep() : sender_(*this, *this) {}

TPipelineSendStep::~TPipelineSendStep() = default;

void TPipelineSendStep::SetSendDialogs(TSendDialogs* dialogs) {
    dialogs_.store(dialogs);
}

void TPipelineSendStep::SendReport(TSendRequest& request) {
    TZivovaDuvExceptionRecord& record = request.Record;
    // A record without options, as on a late send, uses the options of the current processing.
    const TZivovaDuvModuleOptions& options =
        record.Options != nullptr ? *record.Options : LibraryState().ProcessingOptions;
    TSendReportData data;
    data.ReportText = record.ReportText;
    data.TextToSend = request.TextToSend;
    // The time comes from the processing state and is turned into local calendar time with
    // localtime_r, which uses no shared buffer.
    const std::time_t when = ProcessingState().ExceptionTime;
    localtime_r(&when, &data.ExceptionTime);
    data.Version = GetApplicationVersion();
    data.ExceptionClass = ExceptionTypeName(record.ExceptionType);
    data.ExceptionID = ProcessingState().ExceptionID;
    data.ExceptionMessage = ExceptionMessageText(record.ExceptionObject, record.ExceptionType);
    data.ReproduceText = request.ReproduceText;
    data.ModelessDialogs = request.ModelessDialogs;
    // The key is found here, before the data pass to the sender, and this may call the program's
    // password handler.
    data.DebugDataKey = DebugDataKey(record);
    sender_.StartSending(options, std::move(data));
}

// The list of recent errors is not used; the sender makes its check from the options.
void TPipelineSendStep::CheckTooManyErrors(const TZivovaDuvModuleOptions& options,
                                           const std::deque<std::string>&) {
    sender_.CheckTooManyErrors(options);
}

// Also the send pipeline's own ending, from a sending thread after its send.
void TPipelineSendStep::TerminateApplication(bool restart) {
    TReportSendStep::TerminateApplication(restart);
}

void TPipelineSendStep::ActionNotify(TZivovaDuvActionType action, bool& execute,
                                     TZivovaDuvModuleOptions& options) {
    RaiseWithOptions(options, [&](TZivovaDuvExceptionRecord& record) {
        ExceptionActionNotify(record, action, execute);
    });
}

void TPipelineSendStep::ErrorNotify(TZivovaDuvActionType action, bool& retry,
                                    TZivovaDuvModuleOptions& options) {
    RaiseWithOptions(options, [&](TZivovaDuvExceptionRecord& record) {
        ExceptionErrorNotify(record, action, retry);
    });
}

void TPipelineSendStep::AttachedFilesRequest(std::vector<std::string>& files,
                                             TZivovaDuvModuleOptions& options) {
    RaiseWithOptions(options, [&](TZivovaDuvExceptionRecord& record) {
        zivovaduv::AttachedFilesRequest(record, files);
    });
}

std::vector<std::string> TPipelineSendStep::CustomWebFieldsRequest(
    TZivovaDuvModuleOptions& options) {
    TStrings fields;
    RaiseWithOptions(options, [&](TZivovaDuvExceptionRecord& record) {
        zivovaduv::CustomWebFieldsRequest(record, fields);
    });
    return fields;
}

bool TPipelineSendStep::WindowsMayBeShown() {
    // Windows are shown only in a GUI program with dialogs installed; otherwise messages go to the
    // standard error.
    return LibraryState().ProgramKind == TProgramKind::GUI && dialogs_.load() != nullptr;
}

void TPipelineSendStep::CopyTextToClipboard(const std::string& text) {
    ReportUi().CopyTextToClipboard(text);
}

void TPipelineSendStep::SetTerminateApplication(std::uint8_t action) {
    zivovaduv::SetTerminateApplication(action);
}

// Without a termination request nothing is returned; with one, the action comes from the
// processing options, not from the send's own options.
std::optional<std::uint8_t> TPipelineSendStep::RequestedTermination() {
    TLibraryState& library = LibraryState();
    if (!library.TerminateRequested.load()) {
        return std::nullopt;
    }
    return library.ProcessingOptions.TerminateAction();
}

std::vector<std::chrono::system_clock::time_point> TPipelineSendStep::RecentExceptionTimes() {
    std::vector<std::chrono::system_clock::time_point> times;
    for (const std::string& stamp : ProcessingState().RecentExceptionTimes) {
        std::tm local{};
        // A stamp that does not match "YYYY-MM-DD HH:MM:SS" is skipped, so one bad entry never
        // empties the list.
        if (strptime(stamp.c_str(), "%Y-%m-%d %H:%M:%S", &local) == nullptr) {
            continue;
        }
        // A value of -1 lets mktime decide whether daylight saving applied, so a stamp taken in
        // summer is not moved by an hour.
        local.tm_isdst = -1;
        times.push_back(std::chrono::system_clock::from_time_t(std::mktime(&local)));
    }
    return times;
}

// The sender holds this step as its dialogs, so every call goes on to the dialogs the program
// installed; without them nothing is shown and messages go to the standard error.
void TPipelineSendStep::OpenSendProgress(std::uint8_t flag, bool modeless) {
    // The pointer is loaded once into a local, so a SetSendDialogs(nullptr) made between the test
    // and the call cannot leave a null to call through.
    if (TSendDialogs* dialogs = dialogs_.load()) {
        dialogs->OpenSendProgress(flag, modeless);
    }
}

bool TPipelineSendStep::SendProgressUp() {
    TSendDialogs* dialogs = dialogs_.load();
    return dialogs != nullptr && dialogs->SendProgressUp();
}

bool TPipelineSendStep::SendProgressOpen() {
    TSendDialogs* dialogs = dialogs_.load();
    return dialogs != nullptr && dialogs->SendProgressOpen();
}

void TPipelineSendStep::SetSendStatus(const std::string& text) {
    if (TSendDialogs* dialogs = dialogs_.load()) {
        dialogs->SetSendStatus(text);
    }
}

void TPipelineSendStep::SetSendPosition(int percent) {
    if (TSendDialogs* dialogs = dialogs_.load()) {
        dialogs->SetSendPosition(percent);
    }
}

void TPipelineSendStep::CloseSendProgress() {
    if (TSendDialogs* dialogs = dialogs_.load()) {
        dialogs->CloseSendProgress();
    }
}

void TPipelineSendStep::DestroyModelessSendProgress() {
    if (TSendDialogs* dialogs = dialogs_.load()) {
        dialogs->DestroyModelessSendProgress();
    }
}

void TPipelineSendStep::ShowSendMessage(const std::string& caption, const std::string& text,
                                        TMessageBoxKind kind) {
    if (TSendDialogs* dialogs = dialogs_.load()) {
        dialogs->ShowSendMessage(caption, text, kind);
        return;
    }
    // With no dialogs the message still reaches the user as "caption: text" on one line.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace zivovaduv
