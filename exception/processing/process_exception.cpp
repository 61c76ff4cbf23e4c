// The processing road of one exception: options, filter, call stacks, report, events,
// display, log, sending and the terminate step, in that order. Each step writes its section
// code first, so that a failure of the library itself names the step.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "exception/base/crypto/crc16.h"
#include "exception/base/options/customized_texts.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/last_error.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/leaks/leak_report.h"
#include "exception/capture/modules/module_texts.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/capture/modules/processes_list.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/signals/fault_signals.h"
#include "exception/capture/signals/minimal_report.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/capture/threads/threads_list.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/held_threads.h"
#include "exception/processing/library_state.h"
#include "exception/processing/other_threads.h"
#include "exception/processing/processing_section.h"
#include "exception/processing/processing_state.h"
#include "exception/processing/report_data_builder.h"
#include "exception/processing/report_side.h"
#include "exception/processing/zivovaduv_component.h"
#include "exception/report/files/report_files.h"
#include "exception/report/screenshot/screenshot.h"
#include "exception/report/text/report_decisions.h"
#include "exception/report/text/report_text.h"
#include "exception/report/viewer_channel/exception_dialog.h"
#include "exception/report/web_error/web_error.h"

namespace zivovaduv {

namespace {

// How the filter, or its absence, wants the exception handled.
enum : int { kHandlingFalse = 0, kHandlingTrue = 1, kHandlingReport = 2 };

// Carries one exception through the whole road and is built anew for each one. It keeps references
// to the dispatch request, the raise record and the shared processing and library state. options_
// refers to library_.ProcessingOptions, so every Assign in ChooseOptions changes the options the
// library holds, and the record points at that same object.
class TProcessing {
  public:
    // address_ is a copy of the request's address, so Start can move it back without touching the
    // request.
    TProcessing(const TDispatchRequest& request, TZivovaDuvRaiseRecord& raise)
        : request_(request),
          raise_(raise),
          state_(ProcessingState()),
          library_(LibraryState()),
          options_(library_.ProcessingOptions),
          address_(request.Address) {}

    // Returns result_, which stays false unless the road sets it. The clean-up after the try block
    // runs whether or not Road threw.
    bool Run() {
        try {
            Road();
        } catch (...) {
            // The section code stored last names the step that failed, because Section stores it
            // before each step starts.
            ReportInternalError(std::to_string(state_.Section.load()));
            // The library failed on itself before the full report reached the log (memory
            // ran out, say): the minimal report held for that stands in its place. One a
            // framework thread's procedure takes is reported when it ends the program.
            if (request_.HandlerKind != kHandlerFrameworkThread) {
                WriteHeldReport(TMinimalReason::LibraryFailed);
            }
        }
        // Whatever happened in between, no thread stays held after the report.
        ReleaseHeldThreads();
        // Pairs with the SetInsideProcessing(true) in Start, and runs even when the road failed.
        SetInsideProcessing(false);
        // A prepared stack the road did not take (a filter handled the exception) goes now.
        delete raise_.PreparedCallStack;
        raise_.PreparedCallStack = nullptr;
        return result_;
    }

  private:
    // Each step reached is progress: the signal path's deadline is for stalls.
    void Section(TProcessingSection section) {
        // Stores the section code before each step, so both the internal-error text and the
        // progress note name the step about to run.
        const int code = static_cast<int>(section);
        state_.Section.store(code);
        NoteReportProgress(code);
    }

    // Options come before the filter because the filter is looked up in them. Call stacks come
    // before thread holding and the report because the report text is built from them.
    void Road() {
        Section(TProcessingSection::Start);
        Start();
        ChooseOptions();
        Section(TProcessingSection::Filter);
        ApplyFilter();
        Section(TProcessingSection::SendWanted);
        // This first decision counts no choice of the user's (false). ShowLogAndSend makes it
        // again after the dialog. Until then this value is what the TerminateStep of a filtered
        // exception goes by.
        sendWanted_ = ShouldSendReport(options_, state_.Log.AlreadyLogged(), false);
        // A filter that answered true or false skips the report entirely. result_ is true only for
        // kHandlingTrue.
        if (handling_ != kHandlingReport) {
            result_ = handling_ == kHandlingTrue;
            TerminateStep();
            return;
        }
        Section(TProcessingSection::CallStacks);
        FillStackData();
        BuildCallStack();
        OtherThreads();
        Section(TProcessingSection::HoldThreads);
        // For a framework thread the call stacks are still gathered, but no report is built,
        // shown, logged or sent here.
        if (request_.HandlerKind != kHandlerFrameworkThread) {
            HoldOtherThreads();
            if (BuildReport()) {
                ShowLogAndSend();
            }
            AfterReport();
        }
        // This option makes the result true even when the filter or a notify handler left it
        // false.
        if ((options_.ThreadOptions() & kThreadResultTrueAfterReport) != 0) {
            result_ = true;
        }
        TerminateStep();
    }

    void Start() {
        result_ = false;
        // Modules the program loaded since the last report are learned now (the loader is
        // asked here, not hooked: the program's own loads resolve as the loader alone does).
        RefreshModulesList();
        // The time is taken before the threads are snapshotted or the record is reset. All later
        // steps read this one value.
        state_.ExceptionTime = std::time(nullptr);
        SetInsideProcessing(true);
        // Later steps read this copy of the traced threads, not the live list, which can change
        // while the report is made.
        snapshot_ = std::make_unique<TZivovaDuvThreadsList>(TracedThreads());
        // A return address is moved back five bytes, so 0x401005 becomes 0x401000. A zero address
        // stays zero, so the subtraction cannot wrap.
        if (address_ != 0 && request_.AddressIsReturn) {
            address_ -= 5;
        }
        TZivovaDuvExceptionRecord& record = state_.Record;
        // The record is reset so that no field from an earlier exception carries into this one.
        record = TZivovaDuvExceptionRecord{};
        record.ExceptionObject = request_.Object;
        record.ExceptionType = request_.Type;
        record.ExceptionAddress = address_;
        record.ExceptionThreadID = raise_.ThreadID;
        // Marks the raising thread as reported in the live list, not only in the snapshot.
        TracedThreads().SetThreadReported(raise_.ThreadID, true);
        state_.LastExceptionType.store(request_.Type);
        // One a framework thread's procedure takes is reported when it ends the program.
        state_.LastReportedObject.store(
            request_.HandlerKind != kHandlerFrameworkThread ? request_.Object : nullptr);
    }

    // Picks the module whose options rule this report. The first candidate is the module at the
    // exception address, if it has debug data. Next comes the module the request names, then a
    // fallback. When the request names the running module, the fallback is the main module;
    // otherwise it is the running module.
    void ChooseOptions() {
        Section(TProcessingSection::OptionsModule);
        const std::uintptr_t running = RunningModuleHandle();
        const std::uintptr_t fallback =
            request_.ModuleHandle == running ? MainModuleHandle() : running;
        TZivovaDuvModuleRef module;
        if (address_ != 0) {
            module = FindModuleInfoByAddr(address_);
        }
        // A module found by address but without debug data gives way to the module the request
        // names.
        if (!module || !module->DebugData) {
            module = FindModuleInfo(request_.ModuleHandle);
        }
        // The fallback replaces the choice only when it is found. A module without debug data is
        // therefore kept when there is no fallback module.
        if (!module || (!module->DebugData && fallback != 0)) {
            if (auto other = FindModuleInfo(fallback)) {
                module = other;
            }
        }
        Section(TProcessingSection::OptionsAssign);
        if (module) {
            // Without any module the options stay as they were. They are then whatever the shared
            // processing options last held.
            options_.Assign(module->Options.get());
        }
        Section(TProcessingSection::OptionsMainModule);
        // Under this option the fallback module's options win, but only when that module has debug
        // data. The chosen module follows them, so its file name is the one recorded.
        if ((options_.ThreadOptions() & kThreadMainModuleDecides) != 0) {
            if (auto main = FindModuleInfo(fallback); main && main->DebugData) {
                options_.Assign(main->Options.get());
                module = main;
            }
        }
        Section(TProcessingSection::OptionsModuleTexts);
        SetLeakTexts(options_);
        if (module) {
            options_.SetModuleFileName(module->FileName);
        }
        // Set here as well as in BuildReport, so that a filter and the events that come before the
        // report see the record with these options.
        state_.Record.Options = &options_;
    }

    // Without a matching filter the exception is reported, with no terminate action and the dialog
    // the options configure.
    void ApplyFilter() {
        replacementMessage_.clear();
        handling_ = kHandlingReport;
        afterReportAction_ = 0;
        dialogType_ = options_.DialogType();
        filterApplied_ = false;
        // No filter applies for a framework thread, when filters are off, or when the exception
        // has no type.
        if (request_.HandlerKind == kHandlerFrameworkThread || !options_.FiltersActive() ||
            request_.Type == nullptr) {
            return;
        }
        // The filter is matched against the type and the raise's handled flag. A negative index
        // means none matched.
        const int index = FindExceptionFilter(options_, *request_.Type, raise_.Handled);
        if (index < 0) {
            return;
        }
        Section(TProcessingSection::FilterFound);
        const TZivovaDuvExceptionFilter& filter =
            options_.ExceptionsFilters()[static_cast<std::size_t>(index)];
        afterReportAction_ = filter.FilterTerminateType;
        handling_ = filter.FilterActionType;
        // 1 and any value past the list keep the dialog the options configure.
        static constexpr int kDialogOfFilter[] = {0, -1, 1, 2, 3};
        // The filter's value is an index into the table. For example, 3 gives dialog type 2, and 4
        // gives dialog type 3, the one that later asks for the reproduce text. A value of 0 gives
        // 0, which ShowLogAndSend takes as no dialog.
        dialogType_ = filter.FilterDialogType < 5 ? kDialogOfFilter[filter.FilterDialogType] : -1;
        if (dialogType_ < 0) {
            dialogType_ = options_.DialogType();
        }
        filterApplied_ = true;
        // When not empty, this message takes the place of the report message in the dialog and on
        // the web page.
        replacementMessage_ = ExpandEnvironmentVars(filter.ExceptionMessage);
    }

    // Fills in only the values the raise left at zero. The stack top comes from the current
    // thread's stack bounds, and the stack pointer from the thread's raise state.
    void FillStackData() {
        if (raise_.StackTop == 0) {
            if (auto bounds = CurrentThreadStackBounds()) {
                raise_.StackTop = bounds->High;
            }
        }
        if (raise_.StackPointer == 0) {
            raise_.StackPointer = ThreadRaiseState().Raise.StackPointer;
        }
    }

    void BuildCallStack() {
        state_.CallStack.reset();
        // A stack prepared when the exception was raised is taken over. Its pointer in the raise
        // record is nulled, so Run does not delete it.
        if (raise_.PreparedCallStack != nullptr) {
            state_.CallStack.reset(raise_.PreparedCallStack);
            raise_.PreparedCallStack = nullptr;
        } else {
            TStackWalk walk;
            walk.StartAddress = address_;
            walk.AddStartAddress = address_ != 0;
            walk.StackPointer = reinterpret_cast<const void*>(raise_.StackPointer);
            walk.StackTop = reinterpret_cast<const void*>(raise_.StackTop);
            walk.ThreadID = static_cast<std::uint32_t>(raise_.ThreadID);
            walk.Flags = kWalkAllKinds;
            state_.CallStack = GetCallStack(walk);
        }
        // The exception ID is computed here, before OtherThreads appends the other threads'
        // stacks. It is the CRC16 of the type name plus every line entry of the first listed
        // thread. For example, CRC 0x1A2B gives "1A2B". The same exception at the same lines gives
        // the same ID, which the log's duplicate check uses.
        TZivovaDuvStackList& list = *state_.CallStack;
        std::string key = ExceptionTypeName(request_.Type);
        if (list.Count() > 0) {
            // Only the thread of the first entry counts, so entries of any other thread never
            // change the ID.
            const std::uint32_t thread = list.GetItem(0).ThreadID;
            for (std::size_t i = 0; i < list.Count(); ++i) {
                const TZivovaDuvAddressInfo& item = list.GetItem(i);
                if (item.Kind == kAddressLine && item.ThreadID == thread) {
                    key += item.UnitName + item.ClassName + item.ProcName +
                           std::to_string(item.LineOffset);
                }
            }
        }
        state_.ExceptionID = IntToHex(CRC16(key), 4);
        // The snapshot is read under its read lock while the raising thread's own entry is looked
        // up.
        snapshot_->BeginRead();
        const int own = snapshot_->IndexOfThreadID(raise_.ThreadID);
        if (own >= 0) {
            AddThreadCallStack(list, snapshot_->GetItem(own));
        }
        snapshot_->EndRead();
    }

    // Registers and stacks are copied while each thread is stopped; names are resolved only
    // after every thread runs again.
    void OtherThreads() {
        // Threads that faulted while this report was being made are not stopped. They already wait
        // in their fault handler and are listed from the context they saved.
        std::vector<TThreadCapture> captures;
        std::vector<const TFaultCapture*> faulted;
        const pid_t self = CurrentThreadID();
        for (int i = 0; i < snapshot_->Count(); ++i) {
            const TZivovaDuvThreadRecord& record = snapshot_->GetItem(i);
            // The raising thread and the thread doing this processing are never stopped.
            if (record.ThreadID == raise_.ThreadID || record.ThreadID == self) {
                continue;
            }
            if (const TFaultCapture* fault = LaterFaultOf(record.ThreadID)) {
                faulted.push_back(fault);
                continue;
            }
            // The second argument marks the main thread, whose thread ID equals the process ID on
            // Linux.
            if (!ShouldSuspendThread(options_, record.ThreadID == getpid(), false)) {
                continue;
            }
            TThreadCapture capture;
            capture.ThreadID = record.ThreadID;
            capture.StackLow = record.StackLow;
            capture.StackTop = record.StackTop;
            captures.push_back(std::move(capture));
        }
        // The live traced list is held for writing while the threads are stopped and copied, so it
        // cannot change during the capture.
        TracedThreads().BeginWrite();
        CaptureThreads(captures);
        TracedThreads().EndWrite();
        // A failure while stacks are walked is swallowed. The report then goes on with the stacks
        // gathered so far.
        try {
            for (TThreadCapture& capture : captures) {
                if (!capture.NotCapturedReason.empty()) {
                    NotCaptured(capture);
                }
                // Only threads whose registers and stack were copied are walked. A thread listed
                // as not captured may also end here.
                if (!capture.Captured || capture.InstructionPointer == 0 ||
                    capture.StackPointer == 0) {
                    continue;
                }
                TStackWalk walk;
                walk.StartAddress = capture.InstructionPointer;
                walk.AddStartAddress = true;
                // The walk reads the copied stack buffer, from its start to start plus size, not
                // the thread's live stack, which has run on since.
                walk.StackPointer = capture.Stack.get();
                walk.StackTop = capture.Stack.get() + capture.StackSize;
                walk.ThreadID = static_cast<std::uint32_t>(capture.ThreadID);
                GetStackList(*state_.CallStack, walk);
                const int index = snapshot_->IndexOfThreadID(capture.ThreadID);
                if (index >= 0) {
                    AddThreadCallStack(*state_.CallStack, snapshot_->GetItem(index));
                }
            }
            for (const TFaultCapture* fault : faulted) {
                FaultedThread(*fault);
            }
        } catch (...) {
        }
    }

    // A thread that faulted while this report was made waits in its fault's handler: listed
    // with its fault, its stack walked from the context the fault interrupted.
    void FaultedThread(const TFaultCapture& fault) {
        const TPendingFault pending = FaultOf(fault.Info, fault.Context);
        // The message is built in a fixed 512-byte buffer through the signal-safe text writer that
        // the fault handler itself uses.
        char message[512];
        TSignalSafeText text(message, sizeof message);
        AddFaultMessage(pending, fault.StackOverflow, text);
        TZivovaDuvAddressInfo item;
        item.Kind = kAddressLine;
        item.ThreadID = static_cast<std::uint32_t>(fault.ThreadID);
        // The fault is listed as a line item of the form "(class: message)" ahead of its stack.
        item.ProcName = "(" + std::string(FaultClassName(pending, fault.StackOverflow)) + ": " +
                        std::string(text.View()) + ")";
        state_.CallStack->Add(std::move(item));
        const int index = snapshot_->IndexOfThreadID(fault.ThreadID);
        // Instruction and stack pointer come from the x86-64 registers saved in the fault's
        // ucontext.
        const auto& registers = fault.Context.uc_mcontext.gregs;
        TStackWalk walk;
        walk.StartAddress = static_cast<std::uintptr_t>(registers[REG_RIP]);
        walk.AddStartAddress = true;
        walk.StackPointer = reinterpret_cast<const void*>(registers[REG_RSP]);
        // The fault's own stack high is used when known, and the snapshot's stack top otherwise.
        // When both are missing the top is null, and the walk is skipped.
        walk.StackTop = reinterpret_cast<const void*>(fault.StackHigh != 0 || index < 0
                                                          ? fault.StackHigh
                                                          : snapshot_->GetItem(index).StackTop);
        walk.ThreadID = static_cast<std::uint32_t>(fault.ThreadID);
        if (walk.StackTop != nullptr) {
            GetStackList(*state_.CallStack, walk);
        }
        if (index >= 0) {
            AddThreadCallStack(*state_.CallStack, snapshot_->GetItem(index));
        }
    }

    // The threads the options keep from running on while the report is shown.
    void HoldOtherThreads() {
        // Held threads are released in AfterReport, and again in Run when the road fails or skips
        // AfterReport.
        std::vector<pid_t> threads;
        const pid_t self = CurrentThreadID();
        for (int i = 0; i < snapshot_->Count(); ++i) {
            const pid_t thread = snapshot_->GetItem(i).ThreadID;
            // Uses the late suspend rule, not the one OtherThreads uses for capturing, and never
            // holds the raising or current thread.
            if (thread != raise_.ThreadID && thread != self &&
                ShouldSuspendThreadLate(options_, thread == getpid(), false)) {
                threads.push_back(thread);
            }
        }
        HoldThreads(threads);
    }

    // A thread the report could not look at is listed with the reason, in place of its stack.
    void NotCaptured(const TThreadCapture& capture) {
        TZivovaDuvAddressInfo item;
        item.Kind = kAddressLine;
        item.ThreadID = static_cast<std::uint32_t>(capture.ThreadID);
        item.ProcName = "(not captured: " + capture.NotCapturedReason + ")";
        state_.CallStack->Add(std::move(item));
    }

    // Steps up to the events; false when a notify handler took the exception over.
    bool BuildReport() {
        Section(TProcessingSection::ReportLists);
        bool handled = true;
        // Without this log option, processes_ stays null and the report gets no process list.
        if ((options_.LogOptions() & kLogModulesAndProcesses) != 0) {
            RefreshModulesList();
            processes_ = CreateProcessesList();
        }
        modules_ = ModulesListSnapshot();
        Section(TProcessingSection::ReportRecord);
        TZivovaDuvExceptionRecord& record = state_.Record;
        record.CallStack = state_.CallStack.get();
        record.Options = &options_;
        Section(TProcessingSection::ReportText);
        data_ = BuildReportData(TReportSources{record, raise_, *state_.CallStack, *snapshot_,
                                               modules_, processes_.get(), state_.ExceptionID,
                                               state_.ExceptionTime, library_.ProgramKind});
        const TReportData& data = data_;
        // The raising thread's priority, class and main flag go to its held minimal report, so a
        // later minimal report can name them.
        for (const TReportThreadInfo& thread : data.Threads) {
            if (thread.ThreadID == static_cast<std::uint32_t>(raise_.ThreadID)) {
                SetHeldReportThread(raise_.ThreadID, thread.Priority, thread.ClassName,
                                    thread.Main);
            }
        }
        RemoveChangedModules(data_.Modules);
        report_ = BuildReportText(options_, data);
        record.ReportText = report_.Report();
        Section(TProcessingSection::ReportModules);
        record.ModulesList = &modules_;
        record.ProcessesList = processes_.get();
        Section(TProcessingSection::ReportInProgress);
        // Publishes the record as the report in progress once its text, modules and processes are
        // set.
        state_.InProgress.store(&record);
        // Marks the report as already logged when the log holds this exception ID. That answer is
        // read through AlreadyLogged from here on.
        state_.Log.CheckLogDuplicate(options_, state_.ExceptionID, true);
        // A repeated error is counted in the log now: a program that ends before this report
        // is done must not log it once more.
        if (state_.Log.AlreadyLogged() && !request_.MinimalReportWritten) {
            DropHeldReport(raise_.ThreadID);
        }
        Section(TProcessingSection::ClearError);
        ClearZivovaDuvError();
        Section(TProcessingSection::ReportEnvironment);
        SetReportEnvironmentVariables(Environment(data));

        TReportUi& ui = ReportUi();
        // Brings the program to the front only when the options, display mode and program kind
        // call for it, given the first send decision.
        if (ShouldActivateApplication(options_, request_.DisplayMode, library_.ProgramKind,
                                      sendWanted_)) {
            RunInExceptionThread([&ui] { ui.BringApplicationToFront(); });
        }
        // The program's notify handler may clear handled, and so take the exception over. The
        // events run in the exception's thread.
        RunInExceptionThread([&] { ExceptionNotify(state_.Record, raise_.Handled, handled); });
        // The screenshot is taken after the notify event and before the display, so the dialog can
        // offer to attach it.
        if ((options_.AttachOptions() & kAttachScreenshot) != 0) {
            CaptureScreenshot(options_);
        } else {
            SetScreenshotTaken(false);
        }
        Section(TProcessingSection::Handled);
        if (!handled) {
            result_ = true;
            return false;
        }
        CustomData();
        Section(TProcessingSection::ExceptionCount);
        // Counts only exceptions whose report went on past the notify handler. The dialog shows
        // this count.
        ++state_.ExceptionCount;
        Section(TProcessingSection::ReportMessage);
        state_.ReportMessage =
            ReplaceControlChars(ExceptionMessageText(request_.Object, request_.Type));
        // The held minimal report carries the same message as the full one.
        SetHeldReportMessage(raise_.ThreadID, state_.ReportMessage);
        return true;
    }

    // Main module name and version come from the running executable. The exception module's are
    // filled in only when there is an exception address.
    TReportEnvironment Environment(const TReportData& data) const {
        TReportEnvironment values;
        const std::string program = GetExecutableFileName();
        values.MainModuleName = SystemText(ExtractFileName(program));
        GetFileVersionInfoText(program, values.MainModuleDesc, values.MainModuleVer);
        if (address_ != 0) {
            const std::string module =
                GetLongModuleFileName(reinterpret_cast<const void*>(address_));
            values.ExceptModuleName = SystemText(ExtractFileName(module));
            GetFileVersionInfoText(module, values.ExceptModuleDesc, values.ExceptModuleVer);
        }
        values.ExceptMsg = data.General[rfExceptionMessage];
        values.BugReport = state_.Record.ReportText;
        return values;
    }

    void CustomData() {
        // The recent times are kept only when a too-many-errors action is set. They are trimmed to
        // the configured count, and a negative count empties them. For example, with a count of 3
        // a fourth stamp drops the oldest.
        if (options_.TooManyErrorsAction() != 0) {
            char stamp[32];
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
            state_.RecentExceptionTimes.emplace_back(stamp);
            while (static_cast<std::int64_t>(state_.RecentExceptionTimes.size()) >
                   std::max<std::int32_t>(options_.TooManyErrorsCount(), 0)) {
                state_.RecentExceptionTimes.pop_front();
            }
        }
        TStrings fields;
        // Custom fields are split at the first '='. For example, "a=b=c" gives key "a" and value
        // "b=c", and a field without '=' becomes a key with an empty value. The section is added
        // only when that show option bit is set.
        RunInExceptionThread([&] { CustomDataRequest(state_.Record, fields); });
        if (!fields.empty() && (options_.ShowOptions()[5] & 0x80) != 0) {
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const std::string& field : fields) {
                const std::size_t equals = field.find('=');
                pairs.emplace_back(field.substr(0, equals),
                                   equals == std::string::npos ? "" : field.substr(equals + 1));
            }
            InsertCustomDataSection(report_, options_, pairs);
            // The record's text is rebuilt, so the later display, log and send include the custom
            // section.
            state_.Record.ReportText = report_.Report();
        }
    }

    // Lets the program's action handler veto a step by clearing execute. The handler runs in the
    // exception's thread.
    void Action(TZivovaDuvActionType action, bool& execute) {
        RunInExceptionThread([&] { ExceptionActionNotify(state_.Record, action, execute); });
    }

    void ShowLogAndSend() {
        Section(TProcessingSection::Display);
        bool askReproduce = false;
        // Without a filter the dialog type is read again from the options, which the record points
        // at and the events before this step could reach.
        if (!filterApplied_) {
            dialogType_ = options_.DialogType();
        }
        const bool sendChosenByOptions =
            options_.EmailSendMode() != 0 || options_.WebSendMode() != 0;
        bool attachScreenshot = (options_.AttachOptions() & kAttachScreenshot) != 0;
        bool copyToClipboard = false;
        bool sendChosen = sendChosenByOptions;
        std::string reproduceText;
        // The error page of a web-server program goes out once the report is logged: the
        // server ends the program as soon as it has the whole page.
        std::optional<std::string> webPage;
        // A dialog type of 0 shows nothing. A web program then still gets its error page, carrying
        // only the message.
        if (dialogType_ != 0) {
            // The early save happens only for the dialog display mode, the one that waits for an
            // answer.
            if (options_.SaveLogFile() &&
                GetExceptionDisplayMode(request_.DisplayMode, library_.ProgramKind) == 0) {
                SaveBeforeDialog();
            }
            Section(TProcessingSection::ShowingAction);
            bool execute = true;
            ClearZivovaDuvError();
            Action(TZivovaDuvActionType::atShowingExceptionInfo, execute);
            if (execute) {
                Section(TProcessingSection::ShowReport);
                // Mode 0 opens the dialog, mode 1 writes to the console, and any other mode sends
                // a web page after the log is saved.
                switch (GetExceptionDisplayMode(request_.DisplayMode, library_.ProgramKind)) {
                    case 0: {
                        // Only dialog type 3 may later ask the person for the steps to reproduce.
                        askReproduce = dialogType_ == 3;
                        TDialogRequest dialog(state_.Record);
                        dialog.Message = replacementMessage_.empty() ? state_.ReportMessage
                                                                     : replacementMessage_;
                        dialog.SendChosen = sendChosen;
                        dialog.ExceptionCount = state_.ExceptionCount;
                        dialog.AttachScreenshot = attachScreenshot;
                        dialog.Report = &data_;
                        dialog.GeneralText = report_.General;
                        dialog.AssemblerText = report_.AssemblerText;
                        dialog.CPUText = report_.CPU;
                        try {
                            // The dialog is shown again for as long as it hands back a nonzero
                            // dialog type. FirstCall tells the later rounds from the first.
                            do {
                                dialog.DialogType = dialogType_;
                                ReportUi().ShowExceptionDialog(dialog);
                                dialog.FirstCall = false;
                                dialogType_ = dialog.DialogType;
                            } while (dialogType_ != 0);
                        } catch (...) {
                            execute = false;
                            SetZivovaDuvError(TZivovaDuvErrorCode::eeShowError, "GUI");
                        }
                        // The person's choices are read back even when the dialog threw. The last
                        // values the dialog object held are used.
                        sendChosen = dialog.SendChosen;
                        attachScreenshot = dialog.AttachScreenshot;
                        copyToClipboard = dialog.CopyToClipboard;
                        reproduceText = dialog.ReproduceText;
                        break;
                    }
                    case 1: {
                        // The terminal reads UTF-8, as every program on this system.
                        const std::string text =
                            Cp1252ToUtf8(options_.Text(ztDialogMessageHeader) + "\r\n\r\n" +
                                         state_.Record.ReportText + "\n");
                        // A short write or a failed flush counts as not shown, and is recorded as
                        // a console error.
                        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
                            std::fflush(stdout) != 0) {
                            execute = false;
                            SetZivovaDuvError(TZivovaDuvErrorCode::eeShowError, "Console");
                        }
                        break;
                    }
                    default:
                        webPage = state_.Record.ReportText;
                        break;
                }
            }
            Section(TProcessingSection::ShowedAction);
            // The showed event gets execute false when the display failed or the showing event
            // vetoed it.
            Action(TZivovaDuvActionType::atShowedExceptionInfo, execute);
        } else if (IsWebApplication()) {
            webPage = replacementMessage_.empty() ? state_.ReportMessage : replacementMessage_;
        }
        // Not for a report already in the log: it is neither logged nor sent again.
        if (askReproduce &&
            RequestDialogWanted(options_.LogOptions(),
                                library_.ProgramKind != TProgramKind::WebServer,
                                state_.Log.AlreadyLogged(), sendChosen, options_.SaveLogFile())) {
            ReportUi().ShowReproduceRequestDialog(state_.Record, reproduceText);
        }
        // Sending counts as chosen by the person only when the options allow some send mode too.
        const bool userChoseToSend = sendChosen && sendChosenByOptions;
        // The screenshot file is written only when the report will be sent. The image in memory is
        // freed either way.
        if (attachScreenshot &&
            ShouldSendReport(options_, state_.Log.AlreadyLogged(), userChoseToSend)) {
            SaveScreenshotToFile(GetScreenshotFileName(options_));
        }
        FreeScreenshot();
        Section(TProcessingSection::SaveLog);
        // An old-version log is removed before this report is saved, so the saved report starts
        // the new log.
        if ((options_.LogOptions() & kLogDeleteOnNewVersion) != 0) {
            DeleteLogOfOtherVersion();
        }
        // This decision, now with the person's choice, is the one that AfterReport and
        // TerminateStep go by.
        sendWanted_ = ShouldSendReport(options_, state_.Log.AlreadyLogged(), userChoseToSend);
        // A separate copy is handed to the log save next to the record's text, and it is this copy
        // that is sent.
        std::string textToSend = state_.Record.ReportText;
        if (options_.SaveLogFile()) {
            TLogEvents events;
            // The log save's action and error events reach the program through the same handlers
            // as the rest of the road.
            events.Action = [this](TZivovaDuvActionType action, bool& execute) {
                Action(action, execute);
            };
            events.Error = [this](TZivovaDuvActionType action, bool& retry) {
                RunInExceptionThread([&] { ExceptionErrorNotify(state_.Record, action, retry); });
            };
            // The minimal report in the log (the fault's, written when it happened, or one
            // written when the early save failed) gives way to this one.
            const std::string minimal = minimalInLog_.empty()
                                            ? TakeWrittenMinimalReport(raise_.ThreadID)
                                            : std::move(minimalInLog_);
            if (!state_.Log.SaveReportToLogFile(options_, state_.Record.ReportText, textToSend,
                                                events, minimal)) {
                // The log could not take the whole report (its disk nearly full, say): the
                // minimal one held for it is far smaller, and goes in by appending.
                WriteHeldReport(TMinimalReason::LogFull);
            }
            // The held minimal report is dropped after the save, whether the full report or the
            // minimal one went in.
            DropHeldReport(raise_.ThreadID);
        }
        // The web page goes out only now, after the log save, because the server ends the program
        // once it has the page.
        if (webPage) {
            ShowWebErrorPage(options_, *webPage, ReportId());
        }
        if (copyToClipboard) {
            ReportUi().CopyTextToClipboard(state_.Record.ReportText);
        }
        Section(TProcessingSection::Send);
        // With the send in its own thread, the too-many-errors check is not made here for a report
        // that is sent.
        const bool inBackground = (options_.AttachOptions() & kAttachSendInThread) != 0;
        if (sendWanted_) {
            TSendRequest send(state_.Record, textToSend);
            send.ReproduceText = reproduceText;
            // The send's dialogs are modeless when the processing state is inline.
            send.ModelessDialogs = state_.Inline;
            ReportSendStep().SendReport(send);
        }
        DeleteTakenScreenshot(options_);
        if (!(sendWanted_ && inBackground)) {
            ReportSendStep().CheckTooManyErrors(options_, state_.RecentExceptionTimes);
        }
    }

    // The person the dialog waits for may never answer (the program is killed, the power goes):
    // the report is in the log before it is shown, and the save after the answer takes the
    // place of this item. A log that cannot take it now gets the minimal report instead.
    void SaveBeforeDialog() {
        // Takes the minimal report already written for this thread. On a good save it is cleared
        // and the held one is dropped. On a failed save with none written, the held one is written
        // now. A written one that could not be replaced stays in minimalInLog_ for the save after
        // the dialog.
        Section(TProcessingSection::SaveLog);
        minimalInLog_ = TakeWrittenMinimalReport(raise_.ThreadID);
        if (state_.Log.SaveReportBeforeDialog(options_, state_.Record.ReportText, minimalInLog_)) {
            minimalInLog_.clear();
            DropHeldReport(raise_.ThreadID);
        } else if (minimalInLog_.empty()) {
            WriteHeldReport(TMinimalReason::LogFull);
        }
    }

    // Parses the four-digit hex exception ID, so "1A2B" gives 6699. An empty or non-hex ID gives
    // 0.
    std::uint32_t ReportId() const {
        return static_cast<std::uint32_t>(std::strtoul(state_.ExceptionID.c_str(), nullptr, 16));
    }

    void DeleteLogOfOtherVersion() {
        const std::string fileName = ExpandEnvironmentVars(options_.GetLogFileName());
        // The newest report that names its version: a minimal report (this fault's own, on
        // its road) names none. A log that cannot be read now is kept, and the report goes on
        // to its saving, which records the log's error, and to its sending.
        std::string version;
        try {
            state_.Log.OpenLogFile(options_);
            if (TLogFile* log = state_.Log.Log(); log != nullptr) {
                // Walks from the last log item back to the first and stops at the first item that
                // has a value in this field.
                for (int index = log->Count() - 1; index >= 0 && version.empty(); --index) {
                    version = log->GetItemField("1.3", index);
                }
            }
        } catch (const std::exception&) {
        }
        // The log is closed even when reading it failed, so the later save can open it afresh.
        state_.Log.CloseLogFile();
        // A log name that is a link stays one: the file it points at goes.
        if (!version.empty() && version != GetApplicationVersion()) {
            unlink(RealPath(fileName.c_str()).c_str());
        }
    }

    void AfterReport() {
        // Threads are released before the terminate request, so none is still held when the
        // program ends.
        ReleaseHeldThreads();
        Section(TProcessingSection::AfterReport);
        const bool inBackground = (options_.AttachOptions() & kAttachSendInThread) != 0;
        // The call stack is kept alive when the report is sent in the background; otherwise it is
        // freed here.
        if (!(sendWanted_ && inBackground)) {
            state_.Record.CallStack = nullptr;
            state_.CallStack.reset();
        }
        // A filter's terminate type of 1 or 2 becomes a terminate request, unless one is already
        // pending.
        if (!library_.TerminateRequested.load() &&
            (afterReportAction_ == 1 || afterReportAction_ == 2)) {
            SetTerminateApplication(static_cast<std::uint8_t>(afterReportAction_));
        }
    }

    void TerminateStep() {
        Section(TProcessingSection::Terminate);
        const bool inBackground = (options_.AttachOptions() & kAttachSendInThread) != 0;
        // Nothing ends the program here for a framework thread, for a report still being sent in
        // the background, or when no terminate was requested.
        if (request_.HandlerKind == kHandlerFrameworkThread || (sendWanted_ && inBackground) ||
            !library_.TerminateRequested.load()) {
            return;
        }
        bool execute = true;
        Action(TZivovaDuvActionType::atTerminating, execute);
        if (execute) {
            // The program is restarted instead of only ended when the terminate action option is
            // 2. The atTerminating event may veto both.
            ReportSendStep().TerminateApplication(options_.TerminateAction() == 2);
        }
    }

    const TDispatchRequest& request_;
    TZivovaDuvRaiseRecord& raise_;
    TProcessingState& state_;
    TLibraryState& library_;
    // Refers to the library's shared processing options, not to a copy.
    TZivovaDuvModuleOptionsEx& options_;
    std::uintptr_t address_;
    // Threads as they were when processing started. Every stack walk and hold step reads this
    // list.
    std::unique_ptr<TZivovaDuvThreadsList> snapshot_;
    TZivovaDuvModulesList modules_;
    // Null unless the log options ask for modules and processes.
    std::unique_ptr<TZivovaDuvProcessesList> processes_;
    TReportData data_;
    TReportText report_;
    std::string replacementMessage_;
    // The minimal report that stands in the log for this one when the save before the dialog
    // could not take its place.
    std::string minimalInLog_;
    // kHandlingReport goes on to the report; the other two values end the road with a result of
    // false or true.
    int handling_ = kHandlingReport;
    int afterReportAction_ = 0;
    // 0 shows nothing and 3 may ask for the reproduce text. The dialog may change this value
    // between its rounds.
    int dialogType_ = 0;
    bool filterApplied_ = false;
    // Set twice: first from the options alone, then in ShowLogAndSend with the person's choice.
    bool sendWanted_ = false;
    bool result_ = false;
};

}  // namespace

// One TProcessing per exception. Its result is the value the processing road settles on, false
// unless a step sets it true.
bool ProcessException(const TDispatchRequest& request, TZivovaDuvRaiseRecord& raise) {
    return TProcessing(request, raise).Run();
}

}  // namespace zivovaduv
