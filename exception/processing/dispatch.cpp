#include "exception/processing/dispatch.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "exception/base/errors.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/class_names.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/report_reserves.h"
#include "exception/capture/hooks/cxa_exception.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/capture/signals/minimal_report.h"
#include "exception/capture/signals/raw_stack.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/capture/threads/thread_start.h"
#include "exception/processing/library_state.h"
#include "exception/processing/processing_state.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/report_side.h"
#include "exception/report/gui/gui_adapter.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kSafeCallPrefix = "[SafeCall Exception]: ";

thread_local bool insideProcessing = false;

// The worker of one exception: made in the raising thread, which fills what is missing of
// the raise record from itself, and run while that thread waits.
class TExceptionThread {
  public:
    TExceptionThread(const TDispatchRequest& request, const TZivovaDuvRaiseRecord& raise)
        : request_(request), raise_(raise) {
        const TThreadRaiseState& state = ThreadRaiseState();
        if (raise_.StackTop == 0) {
            if (auto bounds = CurrentThreadStackBounds()) {
                raise_.StackTop = bounds->High;
            }
        }
        if (raise_.StackPointer == 0) {
            raise_.StackPointer = state.Raise.StackPointer;
        }
    }

    // The worker is the library's own thread: never traced, and its faults are the
    // library's.
    bool Start() { return StartLibraryThread(&thread_, &TExceptionThread::Run, this) == 0; }

    bool Running() const { return running_.load(); }

    bool WaitFor() {
        pthread_join(thread_, nullptr);
        return result_;
    }

  private:
    static void* Run(void* self) {
        TUnwatchedAllocations unwatched;
        auto* thread = static_cast<TExceptionThread*>(self);
        ExcludeThreadFromReporting(CurrentThreadID());
        thread->result_ = ProcessException(thread->request_, thread->raise_);
        IncludeThreadInReporting(CurrentThreadID());
        thread->running_.store(false);
        return nullptr;
    }

    TDispatchRequest request_;
    TZivovaDuvRaiseRecord raise_;
    pthread_t thread_{};
    std::atomic<bool> running_{true};
    bool result_ = false;
};

// An exception of an event handler the report called, or of the message pump while the
// report waits, is dropped: the report goes on. The internal-error log keeps it.
void RunDroppingExceptions(const std::function<void()>& procedure) {
    try {
        procedure();
    } catch (...) {
        ReportInternalError(std::to_string(CurrentProcessingSection()));
    }
}

void RunPosted(TProcessingState& state) {
    if (!state.HasPosted.load()) {
        return;
    }
    std::function<void()> posted;
    {
        std::lock_guard guard(state.PostLock);
        posted = std::move(state.Posted);
    }
    if (posted) {
        RunDroppingExceptions(posted);
    }
    state.HasPosted.store(false);
}

// The exception's minimal report, held ready while its full report is made: the class, the
// address and the return addresses of the raise, no message (the program's message routine
// may be what fails).
void HoldMinimalReportOf(const TDispatchRequest& request, pid_t thread) {
    const std::string className = ExceptionTypeName(request.Type);
    const std::uintptr_t address =
        request.AddressIsReturn && request.Address != 0 ? request.Address - 5 : request.Address;
    std::vector<std::uintptr_t> stack;
    const TRaiseData& raise = ThreadRaiseState().Raise;
    if (request.Object != nullptr && request.Object == raise.Object) {
        stack.assign(raise.Snapshot.ProgramCounters,
                     raise.Snapshot.ProgramCounters + raise.Snapshot.Count);
    } else if (request.PreparedCallStack != nullptr) {
        for (std::size_t i = 0; i < request.PreparedCallStack->Count(); ++i) {
            stack.push_back(request.PreparedCallStack->GetItem(i).Address);
        }
    }
    std::erase(stack, std::uintptr_t{0});
    if (stack.empty() && address != 0) {
        stack.push_back(address);
    }
    TMinimalReportData data;
    data.ClassName = className;
    data.Address = address;
    data.ThreadID = thread;
    data.Stack = stack.data();
    data.StackCount = std::min(stack.size(), kRawStackFrames + 1);
    HoldMinimalReport(data);
}

bool IsSafeCallWrapper(const void* object, const std::type_info* type) {
    if (object == nullptr || type == nullptr || !ClassInheritsFromName(*type, "Exception")) {
        return false;
    }
    void* base = const_cast<void*>(object);
    if (!typeid(std::exception).__do_catch(type, &base, 1)) {
        return false;
    }
    return std::string_view(static_cast<const std::exception*>(base)->what())
        .starts_with(kSafeCallPrefix);
}

bool IsDllPhaseRunning(std::uintptr_t moduleHandle) {
    const TLibraryState& library = LibraryState();
    return moduleHandle != MainModuleHandle() &&
           (library.StartupPhase.load() || library.FinalizationPhase.load());
}

std::function<void()>& MainThreadPump() {
    static auto* pump = new std::function<void()>;
    return *pump;
}

bool IsMainThread() {
    return CurrentThreadID() == getpid();
}

}  // namespace

TProcessingState& ProcessingState() {
    static auto* state = new TProcessingState;
    return *state;
}

TZivovaDuvModuleOptions& CurrentZivovaDuvOptions() {
    const TZivovaDuvModuleRef module = FindModuleInfo(RunningModuleHandle());
    if (!module || !module->Options) {
        throw EAssertionFailed("The running module has no options record");
    }
    return *module->Options;
}

bool DispatchException(const TDispatchRequest& request) {
    // The prepared stack is the dispatch's; one that is not processed goes with it.
    std::unique_ptr<TZivovaDuvStackList> prepared(request.PreparedCallStack);
    if (!ZivovaDuvActive()) {
        return true;
    }
    TProcessingState& state = ProcessingState();
    std::lock_guard lock(state.Lock);
    // Inside the lock, so that two threads never release and take the reserves at once; and
    // before the options are looked up, as that allocates and reads, and memory or
    // descriptors may be what ran out.
    const TReportReservesInUse reserves;
    if (!CurrentZivovaDuvOptions().Activated() ||
        (request.Type != nullptr && ClassInheritsFromName(*request.Type, "EAbort"))) {
        return true;
    }
    TUnwatchedAllocations unwatched;
    bool result = true;
    const bool pumpAllowed =
        request.Type == nullptr || !ClassInheritsFromName(*request.Type, "EStackOverflow");
    TThreadRaiseState& thread = ThreadRaiseState();
    if (thread.ProcessingBusy || insideProcessing) {
        // Raised by an event handler the report called, or in the message pump: dropped.
        if (std::current_exception()) {
            ReportInternalError(std::to_string(CurrentProcessingSection()));
        }
        result = false;
    } else {
        thread.ProcessingBusy = true;
        const pid_t reported = request.ThreadID != 0 ? request.ThreadID : CurrentThreadID();
        // Held before the program's own routines (the exception's message) are first called.
        if (!request.MinimalReportWritten) {
            HoldMinimalReportOf(request, reported);
        }
        const TZivovaDuvModuleOptions& options = LibraryState().ProcessingOptions;
        if (IsSafeCallWrapper(request.Object, request.Type) &&
            (options.ThreadOptions() & kThreadSafecallExceptions) == 0) {
            result = false;
        } else {
            RecordFocusSnapshot();
            const TZivovaDuvFocusSnapshot focus = RecordedFocus();
            TZivovaDuvRaiseRecord raise;
            raise.Handled = request.Handled;
            raise.Context = request.Context;
            raise.PreparedCallStack = prepared.release();
            raise.StackTop = request.StackTop;
            raise.StackPointer = request.StackPointer;
            raise.ThreadID = reported;
            raise.FocusedClass = focus.ControlClass;
            raise.FocusedText = focus.ControlText;
            state.RaisingThread.store(raise.ThreadID);
            if (IsDllPhaseRunning(request.ModuleHandle)) {
                state.Inline = true;
                result = ProcessException(request, raise);
            } else {
                state.Inline = false;
                TExceptionThread worker(request, raise);
                if (worker.Start()) {
                    TReportUi& ui = ReportUi();
                    while (worker.Running()) {
                        if (IsMainThread() && pumpAllowed && ui.DialogOnScreen() &&
                            MainThreadPump()) {
                            RunDroppingExceptions(MainThreadPump());
                        }
                        RunPosted(state);
                        usleep(10000);
                    }
                    result = worker.WaitFor();
                    RunPosted(state);
                } else {
                    result = ProcessException(request, raise);
                }
            }
            // A framework thread's procedure still holds the exception: the end of the program
            // it leads to reports it from the raise data kept here.
            if (request.HandlerKind == kHandlerFrameworkThread) {
                state.InProgress.store(nullptr);
            } else {
                ClearRaiseInfo();
            }
            state.RaisingThread.store(0);
            // A fault's road ends the program, and may not make a process.
            if (!request.MinimalReportWritten) {
                ReportUi().ReadyForNextReport();
            }
        }
        DropHeldReport(reported);
        thread.ProcessingBusy = false;
    }
    return result;
}

void ResetProcessingInChild() {
    // The child runs the forking thread alone: a lock another thread held is free, no report
    // is in progress, and nothing is posted.
    TProcessingState& state = ProcessingState();
    new (&state.Lock) std::recursive_mutex;
    new (&state.PostLock) std::mutex;
    state.InProgress.store(nullptr);
    state.RaisingThread.store(0);
    state.Posted = nullptr;
    state.HasPosted.store(false);
    TThreadRaiseState& thread = ThreadRaiseState();
    thread.ProcessingBusy = false;
    thread.UnhandledDispatched = false;
    insideProcessing = false;
    DropHeldReport(0);
}

void SetMainThreadPump(std::function<void()> pump) {
    TUnwatchedAllocations unwatched;
    MainThreadPump() = std::move(pump);
}

void RunInExceptionThread(const std::function<void()>& procedure) {
    if (LibraryState().LateFinalization.load()) {
        return;
    }
    TProcessingState& state = ProcessingState();
    if (state.InProgress.load() == nullptr || state.RaisingThread.load() == 0 ||
        state.RaisingThread.load() == CurrentThreadID() || state.Inline) {
        RunDroppingExceptions(procedure);
    } else {
        {
            std::lock_guard guard(state.PostLock);
            state.Posted = procedure;
        }
        state.HasPosted.store(true);
        while (state.HasPosted.load()) {
            // A raising thread that finished meanwhile runs nothing more: run it here.
            if (state.RaisingThread.load() == 0) {
                RunPosted(state);
                break;
            }
            usleep(10000);
        }
    }
    if (state.InProgress.load() != nullptr) {
        try {
            state.Log.CheckLogDuplicate(LibraryState().ProcessingOptions, state.ExceptionID, false);
        } catch (...) {
        }
    }
}

bool SetTerminateApplication(std::uint8_t action) {
    TLibraryState& library = LibraryState();
    if (!library.Active.load()) {
        return false;
    }
    library.TerminateRequested.store(true);
    if (ExceptionInProgress() != nullptr) {
        library.ProcessingOptions.SetTerminateAction(action);
    } else if (TZivovaDuvModuleRef module = FindModuleInfo(RunningModuleHandle())) {
        module->Options->SetTerminateAction(action);
    }
    return true;
}

void ClearRaiseInfo() {
    ThreadRaiseState().Raise = TRaiseData{};
    ProcessingState().InProgress.store(nullptr);
}

int CurrentProcessingSection() {
    return ProcessingState().Section.load();
}

TZivovaDuvExceptionRecord* ExceptionInProgress() {
    return ProcessingState().InProgress.load();
}

bool InsideProcessing() {
    return insideProcessing;
}

void SetInsideProcessing(bool inside) {
    insideProcessing = inside;
}

bool ExceptionManagerCall(const void* object, std::uintptr_t address, std::uint8_t displayMode,
                          std::uintptr_t moduleHandle) {
    TProcessingState& state = ProcessingState();
    std::lock_guard lock(state.Lock);
    if (RunningModuleHandle() != MainModuleHandle()) {
        using TEntry = bool(const void*, std::uintptr_t, std::uint8_t, std::uintptr_t);
        auto* entry = reinterpret_cast<TEntry*>(dlsym(RTLD_DEFAULT, "ExceptionManager"));
        Dl_info info{};
        if (entry != nullptr && dladdr(reinterpret_cast<void*>(entry), &info) != 0 &&
            reinterpret_cast<std::uintptr_t>(info.dli_fbase) == MainModuleHandle()) {
            return entry(object, address, displayMode, RunningModuleHandle());
        }
    }
    if (!ZivovaDuvActive() || IsThreadExcludedFromReporting(CurrentThreadID())) {
        return true;
    }
    const TReportReservesInUse reserves;
    const TRaiseData& last = ThreadRaiseState().Raise;
    // Inside a handler the call stands for the exception being handled. The thread's last
    // raise may be another one, raised and caught (and freed) by code the unwinding ran.
    void* handled = object == nullptr ? HandledExceptionObject() : nullptr;
    if (handled != nullptr && handled != last.Object) {
        object = handled;
    }
    TDispatchRequest request;
    request.Object = object;
    request.Address = address;
    if (object == nullptr || object == last.Object) {
        if (last.Object == nullptr) {
            return true;
        }
        request.Object = last.Object;
        request.Type = last.Type;
        request.Address = last.Address;
        request.AddressIsReturn = last.AddressIsReturn;
        // The raising frames are gone once a handler runs; the snapshot taken at the raise
        // still has them. It is made on the program's thread, outside the hooks: a failure of
        // it must not become an exception of the program's, reported while this thread holds
        // the library's locks. The report walks the stack without it.
        try {
            request.PreparedCallStack =
                SnapshotCallStack(last.Snapshot, last.AddressIsReturn).release();
        } catch (...) {
        }
    } else {
        request.Type = object == handled ? ThrownType(handled) : ObjectClass(object);
    }
    request.DisplayMode = displayMode;
    request.ModuleHandle = moduleHandle;
    return DispatchException(request);
}

}  // namespace zivovaduv

extern "C" bool ExceptionManager(const void* object, std::uintptr_t address,
                                 std::uint8_t displayMode, std::uintptr_t moduleHandle) {
    return zivovaduv::ExceptionManagerCall(object, address, displayMode, moduleHandle);
}
