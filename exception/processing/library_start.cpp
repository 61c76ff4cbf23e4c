#include "exception/processing/library_start.h"

#include <sys/ucontext.h>

#include <cstdio>
#include <memory>
#include <typeinfo>

#include "exception/capture/debugdata/stored_data.h"
#include "exception/capture/debugdata/stored_data_format.h"
#include "exception/capture/debuginfo/elf_section.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/leaks/leak_report.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/capture/options/option_bits.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/signals/fault_signals.h"
#include "exception/capture/threads/thread_start.h"
#include "exception/capture/threads/threads_list.h"
#include "exception/capture/utils/host_seams.h"
#include "exception/capture/utils/memory_probe.h"
#include "exception/capture/utils/shared_block.h"
#include "exception/capture/watchdog/freeze_thread.h"
#include "exception/processing/captured_reports.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/held_threads.h"
#include "exception/processing/library_state.h"
#include "exception/processing/other_threads.h"
#include "exception/processing/pipeline_send_step.h"
#include "exception/processing/processing_state.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/viewer_report_ui.h"
#include "exception/report/send_viewer/report_seams.h"
#include "exception/report/send_viewer/viewer_send_dialogs.h"
#include "exception/report/web_error/web_error.h"

namespace zivovaduv {

namespace {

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
        // A fault of the library itself is not reported: the processing may hold its lock.
        if (fault.InsideLibrary) {
            return;
        }
        const auto& registers = fault.Context.uc_mcontext.gregs;
        // Reported in the class and with the message the same fault in the program's own code
        // would raise.
        TPendingFault pending;
        pending.Signal = fault.Signal;
        pending.Code = fault.Info.si_code;
        pending.FaultAddress = reinterpret_cast<std::uintptr_t>(fault.Info.si_addr);
        pending.ProgramCounter = static_cast<std::uintptr_t>(registers[REG_RIP]);
        pending.Write = (registers[REG_ERR] & 2) != 0;
        const std::unique_ptr<EExternal> error = MakeFaultException(pending, fault.StackOverflow);
        TDispatchRequest request;
        request.Object = error.get();
        request.Type = &typeid(*error);
        request.Address = static_cast<std::uintptr_t>(registers[REG_RIP]);
        request.StackPointer = static_cast<std::uintptr_t>(registers[REG_RSP]);
        request.StackTop = fault.StackHigh;
        request.Context = &fault.Context;
        request.ThreadID = fault.ThreadID;
        request.ModuleHandle = RunningModuleHandle();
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
    InstallReportSeams(ViewerUi().Channel());
    const TZivovaDuvModuleOptions* options = ListedRunningModuleOptions();
    static auto* dialogs =
        new TViewerSendDialogs(ViewerUi().Channel(), options != nullptr ? options->Text(110) : "");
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

}  // namespace

void SetProgramKind(TProgramKind kind) {
    LibraryState().ProgramKind = kind;
}

void InitializeZivovaDuv() {
    try {
        if (ProgramCarriesOptions()) {
            ActivateZivovaDuv();
        }
    } catch (...) {
        std::fprintf(stderr, "ZivovaDuv: the library could not start and stays inactive.\n");
    }
}

void ActivateZivovaDuv() {
    TLibraryState& library = LibraryState();
    if (library.Active.load()) {
        return;
    }
    TraceCurrentThread();
    // Started by a web server, the program answers with an error page, not a dialog.
    if (IsWebApplication()) {
        library.ProgramKind = TProgramKind::WebServer;
    }
    ModuleBlock() = CreateSharedBlock(kModuleBlockPrefix, RunningModuleId(), 1);
    RefreshModulesList();
    OptionsSeams().CurrentOptions = [] { return ListedRunningModuleOptions(); };
    HostSeams().CurrentExceptionAddress = [] {
        TZivovaDuvExceptionRecord* record = ExceptionInProgress();
        return record != nullptr ? record->ExceptionAddress : std::uintptr_t{0};
    };
    HostSeams().LastExceptionClassName = [] {
        TZivovaDuvExceptionRecord* record = ExceptionInProgress();
        return record != nullptr ? ExceptionTypeName(record->ExceptionType) : std::string();
    };
    InstallThreadCaptureSignal();
    InstallThreadHoldSignal();
    InstallFaultSignals();
    ActivateHooks(&Sink());
    SetReportDispatcher(DispatchDetectorReport);
    if (const TZivovaDuvModuleOptions* options = ListedRunningModuleOptions()) {
        SetLeakTexts(*options);
    }
    SetReportSendStep(&SendStep());
    StartReportViewer();
    library.Active.store(true);
    ReserveEmergencyMemory();
    StartFreezeThread();
}

void FinalizeZivovaDuv() {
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
    DeactivateHooks();
    UninstallFaultSignals();
    UninstallThreadCaptureSignal();
    UninstallThreadHoldSignal();
    TracedThreads().RemoveCurrentThread();
    ProcessingState().Log.CloseLogFile();
    ResetOptionsSeams();
    ResetHostSeams();
    FreeSharedBlock(ModuleBlock());
    library.Active.store(false);
    ReleaseEmergencyMemory();
}

}  // namespace zivovaduv

extern "C" void startupComplete() {
    zivovaduv::LibraryState().StartupPhase.store(false);
}
