#include "exception/processing/library_start.h"
#include "exception/base/options/customized_texts.h"

#include <pthread.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <vector>

#include "exception/base/debugdata/stored_data.h"
#include "exception/base/debugdata/stored_data_format.h"
#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/descriptor_reserve.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/mail_date.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/services.h"
#include "exception/base/utils/shared_block.h"
#include "exception/base/utils/strings.h"
#include "exception/base/utils/system_tests.h"
#include "exception/capture/hooks/cxa_exception.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/leaks/leak_report.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/signals/fault_signals.h"
#include "exception/capture/signals/minimal_report.h"
#include "exception/capture/stack/source_info.h"
#include "exception/capture/threads/thread_start.h"
#include "exception/capture/threads/threads_list.h"
#include "exception/capture/watchdog/freeze_thread.h"
#include "exception/processing/captured_reports.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/held_threads.h"
#include "exception/processing/library_state.h"
#include "exception/processing/minimal_report_setup.h"
#include "exception/processing/other_threads.h"
#include "exception/processing/pipeline_send_step.h"
#include "exception/processing/processing_state.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/terminate_handler.h"
#include "exception/processing/viewer_report_ui.h"
#include "exception/report/files/report_files.h"
#include "exception/report/log/log_lock.h"
#include "exception/report/mail/desktop_mail.h"
#include "exception/report/net/dns_servers.h"
#include "exception/report/send/report_sender.h"
#include "exception/report/send_viewer/viewer_message_box.h"
#include "exception/report/send_viewer/viewer_send_dialogs.h"
#include "exception/report/sysinfo/os_info.h"
#include "exception/report/web_error/web_error.h"

namespace zivovaduv {

namespace {

// Saving a report to the log takes a moment once its dialog is closed.
constexpr auto kReportFinishTime = std::chrono::seconds(3);
// Faults often come together (one thread's corrupts what another reads next): the threads that
// fault within this time of the first are in their handlers when its report looks at them.
constexpr auto kTogetherFaults = std::chrono::milliseconds(20);

TZivovaDuvModuleOptions* RunningModuleOptions() {
    TZivovaDuvModuleRef module = FindModuleInfo(RunningModuleHandle());
    return module ? module->Options.get() : nullptr;
}

// The running module's options as listed, without registering anything: the options ask
// while a module's record is being made.
TZivovaDuvModuleOptions* ListedRunningModuleOptions() {
    const TZivovaDuvModulesList modules = ModulesListSnapshot();
    const int index = modules.IndexOfHandle(RunningModuleHandle());
    return index < 0 ? nullptr : modules.GetItem(static_cast<std::size_t>(index))->Options.get();
}

std::chrono::seconds CaptureDeadline() {
    const TZivovaDuvModuleOptions* options = RunningModuleOptions();
    return std::chrono::seconds(options != nullptr ? options->CaptureTimeout()
                                                   : kDefaultCaptureTimeout);
}

// Asks Done every 10 ms until it answers true or Limit has passed; its last answer.
template <typename Done>
bool PollFor(Done done, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What the hooks saw, turned into dispatches.
class TDispatchSink final : public TZivovaDuvRaiseSink {
  public:
    void ExceptionRaised(const TRaiseData& raise, const TRaiseWalkResult& decision) override {
        if (InsideProcessing() || decision.Decision.Handled) {
            return;
        }
        TDispatchRequest request;
        request.Object = raise.Object;
        request.Type = raise.Type;
        request.Address = raise.Address;
        request.AddressIsReturn = raise.AddressIsReturn;
        request.StackPointer = raise.StackPointer;
        request.ModuleHandle = RunningModuleHandle();
        request.HandlerKind = decision.Decision.ResultCode;
        DispatchException(request);
    }

    void HandlerEnded(const void* caughtObject, const TRaiseData& raise) override {
        const TZivovaDuvModuleOptions* options = RunningModuleOptions();
        if (InsideProcessing() || ThreadRaiseState().ProcessingBusy || options == nullptr ||
            (options->ThreadOptions() & kThreadReportCaughtAtHandlerEnd) == 0 ||
            caughtObject == nullptr || caughtObject != raise.Object ||
            !TracedThreads().IsCurrentThreadTraced()) {
            return;
        }
        TracedThreads().SetThreadReported(CurrentThreadID(), true);
        TDispatchRequest request;
        request.Object = raise.Object;
        request.Type = raise.Type;
        request.Address = raise.Address;
        request.AddressIsReturn = raise.AddressIsReturn;
        request.ModuleHandle = RunningModuleHandle();
        request.Handled = true;
        request.PreparedCallStack =
            SnapshotCallStack(raise.Snapshot, raise.AddressIsReturn).release();
        DispatchException(request);
    }

    void FaultCaptured(const TFaultCapture& fault) override {
        // Another thread's report may hold the processing while its dialog waits for a person.
        // This fault's minimal report is in the log already, and the process it ends must end
        // in bounded time: its full report waits no longer than the capture deadline.
        std::unique_lock processing(ProcessingState().Lock, std::defer_lock);
        if (!PollFor([&processing] { return processing.try_lock(); }, CaptureDeadline())) {
            return;
        }
        std::this_thread::sleep_for(kTogetherFaults);
        const auto& registers = fault.Context.uc_mcontext.gregs;
        // Reported in the class and with the message the same fault in the program's own code
        // would raise.
        const std::unique_ptr<EExternal> error =
            MakeFaultException(FaultOf(fault.Info, fault.Context), fault.StackOverflow);
        TDispatchRequest request;
        request.Object = error.get();
        request.Type = &typeid(*error);
        request.Address = static_cast<std::uintptr_t>(registers[REG_RIP]);
        request.StackPointer = static_cast<std::uintptr_t>(registers[REG_RSP]);
        request.StackTop = fault.StackHigh;
        request.Context = &fault.Context;
        request.ThreadID = fault.ThreadID;
        request.ModuleHandle = RunningModuleHandle();
        request.MinimalReportWritten = true;
        DispatchException(request);
    }
};

TDispatchSink& Sink() {
    static auto* sink = new TDispatchSink;
    return *sink;
}

// Made once and never freed: a send on a thread of its own may still use it at the end.
TPipelineSendStep& SendStep() {
    static auto* step = new TPipelineSendStep;
    return *step;
}

TViewerReportUi& ViewerUi() {
    static auto* ui = new TViewerReportUi;
    return *ui;
}

// The dialogs run in the viewer, started now so that a report later needs no new process.
// The send's progress and result and the library's message boxes go through it too; the
// send's dialogs are never freed, as a send on a thread of its own may outlive the library.
void StartReportViewer() {
    const std::string viewer = FindReportViewer();
    if (viewer.empty() || !ViewerUi().Start(viewer)) {
        return;
    }
    SetReportUi(&ViewerUi());
    const TZivovaDuvModuleOptions* options = ListedRunningModuleOptions();
    static auto* dialogs = new TViewerSendDialogs(
        ViewerUi().Channel(), options != nullptr ? options->Text(ztSendCaption) : "");
    SendStep().SetSendDialogs(dialogs);
}

TSharedBlock& ModuleBlock() {
    static auto* block = new TSharedBlock;
    return *block;
}

void Damaged(const std::string& fileName) {
    std::fprintf(stderr,
                 "ZivovaDuv: the data stored in \"%s\" are damaged; the library stays "
                 "inactive.\n",
                 fileName.c_str());
}

// The program's stored options, when it carries whole ones. Its stored data are mapped, not
// read: they are large, a start needs only their options, and a report reads their debug
// data from memory that is already mapped (the running program's file cannot be written).
bool ProgramCarriesOptions() {
    const std::string fileName = "/proc/self/exe";
    auto block = MapElfSection(fileName, kStoredDataSection);
    if (!block) {
        return false;
    }
    auto data = TStoredDebugData::Parse(std::move(*block));
    if (!data) {
        Damaged(fileName);
        return false;
    }
    if (data->OptionsImage().empty()) {
        return false;
    }
    try {
        TZivovaDuvModuleOptions probe("", false);
        probe.LoadFromStream(data->OptionsImage(), data->DataVersion());
    } catch (...) {
        Damaged(fileName);
        return false;
    }
    OfferProgramStoredData(std::move(*data));
    return true;
}

// Where the library failed: the raise of the exception its internal-error log is about,
// as that log lists a call stack.
std::string InternalErrorCallStack() {
    const TRaiseData& raise = ThreadRaiseState().Raise;
    if (raise.Object == nullptr || raise.Object != HandledExceptionObject()) {
        return {};
    }
    std::string text;
    for (std::size_t i = 0; i < raise.Snapshot.Count; ++i) {
        TZivovaDuvAddressInfo info;
        const std::uintptr_t address = raise.Snapshot.ProgramCounters[i];
        GetSourceInfo(address, static_cast<std::uint32_t>(CurrentThreadID()), info, i == 0, false);
        const std::string module = info.Module ? ExtractFileName(info.Module->FileName) : "?";
        const std::uintptr_t base = info.Module ? info.Module->Handle : 0;
        if (i > 0) {
            text += "\r\n            ";
        }
        text += module + " $" + IntToHex(address, 16) + " - [" + IntToHex(address - base, 8) + "]";
        if (HasDebugInfo(info)) {
            text += " - " + module + " - " + info.UnitName + " - " + info.ClassName + " - " +
                    info.ProcName + "[" + std::to_string(info.Line) + "]";
        }
    }
    return text;
}

// The library's message boxes are shown by the viewer while it runs; without it nobody is
// asked and the answer is no.
bool ViewerMessageBox(const std::string& caption, const std::string& text, TMessageBoxKind kind) {
    return ShowViewerMessageBox(ViewerUi().Channel(), caption, text, kind).value_or(false);
}

std::string LastExceptionClassName() {
    const std::type_info* type = ProcessingState().LastExceptionType.load();
    return type != nullptr ? ExceptionTypeName(type) : std::string();
}

std::uintptr_t CurrentExceptionAddress() {
    TZivovaDuvExceptionRecord* record = ExceptionInProgress();
    return record != nullptr ? record->ExceptionAddress : std::uintptr_t{0};
}

void SetWatchdogRunning(bool run) {
    run ? StartFreezeThread() : StopFreezeThread();
}

void SetLibrarySwitch(bool on) {
    on ? ActivateHooks(&Sink()) : DeactivateHooks();
}

constinit const TZivovaDuvServices kRunningLibraryServices{
    .OutputDebugText = OutputDebugLine,
    .MessageBox = ViewerMessageBox,
    .SendMailWithAttachment = SendFileWithDesktopMail,
    .MailDate = CurrentMailDate,
    .OSName = GetOSTypeText,
    .LastExceptionClassName = LastExceptionClassName,
    .CurrentExceptionAddress = CurrentExceptionAddress,
    .CallStackText = InternalErrorCallStack,
    .SendProgressWindowOpen = SendProgressWindowOpen,
    .CurrentOptions = ListedRunningModuleOptions,
    .SetWatchdogRunning = SetWatchdogRunning,
    .SetLibrarySwitch = SetLibrarySwitch,
};

// The module's options image in the run's temporary folder, named at start-up so that its
// end finds it without building the name again. Never destroyed: the library ends after the
// program's static objects.
std::string& OptionsImageFileName() {
    static auto* fileName = new std::string;
    return *fileName;
}

void WriteOptionsImage(const TZivovaDuvModuleOptions& options) {
    if (GetTempFolder().empty()) {
        return;
    }
    std::vector<std::uint8_t> image;
    options.SaveToStream(image);
    // Only a copy: the library runs on the options it holds, written or not.
    const std::string fileName = GetTempBinFileName(RunningModuleId());
    if (WriteTextFile(fileName, std::string_view(reinterpret_cast<const char*>(image.data()),
                                                 image.size()))) {
        OptionsImageFileName() = fileName;
    }
}

void DeleteOptionsImage() {
    if (!OptionsImageFileName().empty()) {
        unlink(OptionsImageFileName().c_str());
        OptionsImageFileName().clear();
    }
}

// The child of a fork runs the forking thread alone, with capture of its own: its faults are
// its own reports, never its parent's, and the parent's viewer stays the parent's.
void ContinueInForkedChild() {
    if (!LibraryState().Active.load()) {
        return;
    }
    const pid_t parentThread = CurrentThreadID();
    ForgetCurrentThreadID();
    TracedThreads().KeepOnlyForkingThread(parentThread, CurrentThreadID());
    ResetProcessingInChild();
    SetReportUi(nullptr);
    ViewerUi().Channel().AbandonInChild();
    ForgetFreezeThreadInChild();
    RestartFaultSignalsInChild();
    // The image is the parent's, which deletes it at its own end.
    OptionsImageFileName().clear();
}

// The process ends while a report is made (its dialog waits, say): the report will not reach
// the log, and its minimal one goes there now.
void WriteReportInProgress() {
    WriteHeldReport(TMinimalReason::ProgramEnded);
}

// The process ends through exit while a report is made: its dialog has just closed with the
// viewer. The report is given a moment to reach the log; one that does not stands there as
// its minimal report.
void FinishReportInProgress() {
    PollFor([] { return !ReportHeld(); }, kReportFinishTime);
    WriteReportInProgress();
}

void FinalizeActiveLibrary() {
    TLibraryState& library = LibraryState();
    if (!library.Active.load()) {
        return;
    }
    // The leaks are known only now, and their report still needs the hooks, the lists and
    // the processing lock.
    LeakCatcherFinalise();
    StopFreezeThread();
    library.LateFinalization.store(true);
    library.FinalizationPhase.store(true);
    SetReportDispatcher(nullptr);
    SetReportUi(nullptr);
    ViewerUi().Stop();
    FinishReportInProgress();
    DeactivateHooks();
    UninstallTerminateHandler();
    UninstallFaultSignals();
    UninstallThreadCaptureSignal();
    UninstallThreadHoldSignal();
    TracedThreads().RemoveCurrentThread();
    DeleteOptionsImage();
    ProcessingState().Log.CloseLogFile();
    UseServices(StandaloneServices());
    FreeSharedBlock(ModuleBlock());
    library.Active.store(false);
    ReleaseEmergencyMemory();
    ReleaseDescriptors();
}

}  // namespace

void SetProgramKind(TProgramKind kind) {
    LibraryState().ProgramKind = kind;
}

void InitializeZivovaDuv() {
    CallProtected(
        [] {
            if (ProgramCarriesOptions()) {
                ActivateZivovaDuv();
            }
        },
        "ZivovaDuv.Init");
}

void ActivateZivovaDuv() {
    TLibraryState& library = LibraryState();
    if (library.Active.load()) {
        return;
    }
    TraceCurrentThread();
    // Made now, before the program's own code runs: the state lives as long as the process,
    // and made by the first report it would be counted among the program's leaks.
    ProcessingState();
    DNSSettings();
    // Started by a web server, the program answers with an error page, not a dialog.
    if (IsWebApplication()) {
        library.ProgramKind = TProgramKind::WebServer;
    }
    ModuleBlock() = CreateSharedBlock(kModuleBlockPrefix, RunningModuleId(), 1);
    RefreshModulesList();
    const TZivovaDuvModuleOptions* options = ListedRunningModuleOptions();
    UseServices(kRunningLibraryServices);
    InstallThreadCaptureSignal();
    InstallThreadHoldSignal();
    InstallFaultSignals(
        {(options != nullptr ? options->CaptureTimeout() : kDefaultCaptureTimeout) * 1000});
    InstallTerminateHandler();
    static std::once_flag forkHandlers;
    std::call_once(forkHandlers, [] {
        pthread_atfork(nullptr, nullptr, ContinueInForkedChild);
        std::at_quick_exit(WriteReportInProgress);
    });
    // Switched off, the library stays out of the program's way: nothing is hooked, no viewer
    // runs, and the program behaves as it would without it.
    const bool switchedOn = options == nullptr || options->Activated();
    if (switchedOn) {
        ActivateHooks(&Sink());
    }
    SetReportDispatcher(DispatchDetectorReport);
    if (options != nullptr) {
        SetLeakTexts(*options);
        if (const auto leakOptions = options->LeakOptions()) {
            SetSiteLeakOptions(*leakOptions);
        }
        if (switchedOn) {
            WriteOptionsImage(*options);
        }
    }
    SetReportSendStep(&SendStep());
    if (switchedOn) {
        StartReportViewer();
    }
    library.Active.store(true);
    ReserveEmergencyMemory();
    ReserveDescriptors();
    StartFreezeThread();
    if (options != nullptr) {
        PrepareMinimalReportsFor(*options);
        RemoveDeadSaversCopies(ExpandEnvironmentVars(options->GetLogFileName()));
    }
}

void FinalizeZivovaDuv() {
    CallProtected(FinalizeActiveLibrary, "ExceptionLog.Done");
}

}  // namespace zivovaduv

extern "C" void startupComplete() {
    zivovaduv::LibraryState().StartupPhase.store(false);
}
