/*
 * Supplies the shared fixture for the processing tests, which replaces the library's report side
 * with recorders so that each test can read back what the library asked for and in what order. A
 * mutex-guarded recorder stores each request as a name together with the processing section and
 * the thread it came from. The recording UI and the recording send step write into that recorder,
 * and so do the event handlers that SetUp installs. SetUpTestSuite activates the library once for
 * the whole suite. Each SetUp then resets the main module's options and installs the recorders,
 * and each TearDown removes them again, because the options object and the global events carry
 * over from one test to the next.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_start.h"
#include "exception/processing/library_state.h"
#include "exception/processing/report_side.h"
#include "exception/processing/zivovaduv_component.h"

namespace zivovaduv::testing {

using Clock = std::chrono::steady_clock;

// What the report side was asked to do, in order, with the section reached and the thread.
struct TCall {
    // The recorded name, such as "Notify", "Dialog", "Send" or one of the action names.
    std::string What;
    // The value CurrentProcessingSection() had when Add ran.
    int Section = 0;
    // The id of the thread that called Add, which can differ from the test's own thread.
    pid_t Thread = 0;
    // The record's ExceptionThreadID, or 0 when Add was given no record.
    pid_t ExceptionThread = 0;
};

// Calls arrive from the raising thread and from the thread that shows the dialog and sends, so
// every access to the list goes through one mutex.
class TRecorder {
  public:
    void Add(std::string what, const TZivovaDuvExceptionRecord* record = nullptr) {
        std::lock_guard guard(lock_);
        // Section and thread are read here, inside the caller's context, so each entry shows where
        // the call really happened.
        calls_.push_back({std::move(what), CurrentProcessingSection(), CurrentThreadID(),
                          record != nullptr ? record->ExceptionThreadID : 0});
    }
    // Returns a copy taken under the lock, so Names and Has can iterate over it while other
    // threads keep adding entries.
    std::vector<TCall> Calls() {
        std::lock_guard guard(lock_);
        return calls_;
    }
    // Keeps the recording order, which the road-order tests compare against.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const TCall& call : Calls()) {
            names.push_back(call.What);
        }
        return names;
    }
    void Clear() {
        std::lock_guard guard(lock_);
        calls_.clear();
    }
    // Looks for an exact, case-sensitive match on the name.
    bool Has(const std::string& what) {
        for (const TCall& call : Calls()) {
            if (call.What == what) {
                return true;
            }
        }
        return false;
    }

  private:
    std::mutex lock_;
    std::vector<TCall> calls_;
};

// Takes the place of the library's dialogs: it records "Dialog" and runs the optional OnDialog
// hook, and no window ever appears.
class TRecordingUi : public TReportUi {
  public:
    explicit TRecordingUi(TRecorder& recorder) : recorder_(recorder) {}
    void ShowExceptionDialog(TDialogRequest& request) override {
        recorder_.Add("Dialog", &request.Record);
        if (OnDialog) {
            OnDialog(request);
        }
        // These two fields are written after the hook runs, so any change OnDialog makes to them
        // is overwritten and sending is always chosen.
        request.SendChosen = true;
        request.DialogType = 0;
    }
    void ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record, std::string&) override {
        recorder_.Add("Request", &record);
    }
    // Read by the waiting main thread while the dialog's thread toggles it, hence the atomic.
    bool DialogOnScreen() const override { return dialogOnScreen.load(); }
    std::function<void(TDialogRequest&)> OnDialog;
    std::atomic<bool> dialogOnScreen{false};

  private:
    TRecorder& recorder_;
};

// Records sends, error-count checks and end requests without sending anything or ending the
// process.
class TRecordingSender : public TReportSendStep {
  public:
    explicit TRecordingSender(TRecorder& recorder) : recorder_(recorder) {}
    void SendReport(TSendRequest& request) override { recorder_.Add("Send", &request.Record); }
    void CheckTooManyErrors(const TZivovaDuvModuleOptions&,
                            const std::deque<std::string>&) override {
        recorder_.Add("CheckTooManyErrors");
    }
    void TerminateApplication(bool restart) override {
        // A restart request is recorded as "Restart" and every other end request as "Terminate".
        recorder_.Add(restart ? "Restart" : "Terminate");
    }

  private:
    TRecorder& recorder_;
};

// The library active in the test program, with its report side replaced by recorders and
// every event recorded.
class ProcessingTest : public ::testing::Test {
  protected:
    // The environment variable is set before activation so that the library picks up this
    // process's own data folder; the GUI program kind then applies to the whole suite.
    static void SetUpTestSuite() {
        setenv("XDG_DATA_HOME", DataFolder().c_str(), 1);
        ActivateZivovaDuv();
        SetProgramKind(TProgramKind::GUI);
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        // The error_code overload keeps a folder that is already gone from throwing.
        std::filesystem::remove_all(DataFolder(), ignored);
    }

    // The library's data folder of this test process: ctest runs the cases side by side, and
    // each counts the entries of its own log.
    static const std::string& DataFolder() {
        // Built once per process from the process id, so every call returns the same path.
        static const std::string folder =
            (std::filesystem::temp_directory_path() / ("zd_processing_" + std::to_string(getpid())))
                .string();
        return folder;
    }

    void SetUp() override {
        // The options belong to the library's module info and are shared by every test, so they
        // are reset to defaults and the filters are cleared before each test.
        options_ = FindModuleInfo(MainModuleHandle())->Options.get();
        options_->SetDefaults();
        options_->ExceptionsFilters().Clear();
        SetReportUi(&ui_);
        SetReportSendStep(&sender_);
        TZivovaDuvEvents& events = GlobalEvents();
        // Each event records its name together with the record. Notify also passes the call on to
        // the test's OnNotify, which may change handled.
        events.OnExceptionNotify = [this](TZivovaDuvExceptionRecord& record, bool& handled) {
            recorder_.Add("Notify", &record);
            if (OnNotify) {
                OnNotify(record, handled);
            }
        };
        events.OnHandledExceptionNotify = [this](TZivovaDuvExceptionRecord& record, bool&) {
            recorder_.Add("HandledNotify", &record);
        };
        events.OnCustomDataRequest = [this](TZivovaDuvExceptionRecord& record, TStrings&) {
            recorder_.Add("CustomData", &record);
        };
        events.OnExceptionActionNotify = [this](TZivovaDuvExceptionRecord& record,
                                                TZivovaDuvActionType action, bool&) {
            // Looked up by the action's integer value, so entry n names the action whose value is
            // n.
            static const char* names[] = {"Showing",    "Showed",       "SavingLog",
                                          "SavedLog",   "SendingEmail", "SentEmail",
                                          "SendingWeb", "SentWeb",      "Terminating"};
            recorder_.Add(names[static_cast<int>(action)], &record);
        };
    }

    void TearDown() override {
        // The installed handlers capture this fixture, so they are dropped before the fixture goes
        // away.
        GlobalEvents() = TZivovaDuvEvents{};
        SetReportUi(nullptr);
        SetReportSendStep(nullptr);
        // A test that asked the program to end must not leave that request standing for the next
        // test.
        LibraryState().TerminateRequested.store(false);
        options_->SetDefaults();
        options_->ExceptionsFilters().Clear();
    }

    // Dispatches Error as the calling thread's exception, as a handler of the framework does.
    template <typename E>
    bool Dispatch(const E& error, std::uint8_t handlerKind = kHandlerNormal) {
        // The request carries the object and its dynamic type, the frame address of this helper as
        // the stack pointer, and the main module as the raising module; Address is left unset.
        TDispatchRequest request;
        request.Object = &error;
        request.Type = &typeid(error);
        request.StackPointer = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        request.ModuleHandle = MainModuleHandle();
        request.HandlerKind = handlerKind;
        return DispatchException(request);
    }

  public:
    // Not owned: it points into the library's module info and is valid between SetUp and TearDown.
    TZivovaDuvModuleOptions* options_ = nullptr;
    TRecorder recorder_;
    TRecordingUi ui_{recorder_};
    TRecordingSender sender_{recorder_};
    // Optional hook that Notify calls with the record and the handled flag.
    std::function<void(TZivovaDuvExceptionRecord&, bool&)> OnNotify;
};

}  // namespace zivovaduv::testing
