/*
 * Loads a separately built shared library with dlopen and calls its exported routines to check how
 * exception processing treats a second module in the same process. TSecondModule owns the library
 * handle for one test and looks routines up by name. It also tells whether an address lies in the
 * library by comparing the load base that dladdr reports. TracedRecords copies one thread's
 * entries out of the shared traced-threads list between BeginRead and EndRead. The tests cover the
 * shared block, a thread's tracing from start to end, raises on the module's thread and a fault's
 * reported address.
 */
#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "exception/base/utils/shared_block.h"
#include "exception/base/utils/strings.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/threads/threads_list.h"
#include "exception/report/log/log_file.h"
#include "processing_fixture.h"

namespace zivovaduv::testing {
namespace {

class TSecondModule {
  public:
    // RTLD_NOW resolves every symbol at load, so an unresolvable one fails here and not on a later
    // call. RTLD_LOCAL keeps the module's symbols out of the global namespace, so lookups must go
    // through handle_. A failed load leaves handle_ null.
    TSecondModule() : handle_(dlopen(SECOND_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
    ~TSecondModule() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    // Copying is deleted so that only one object ever passes the handle to dlclose.
    TSecondModule(const TSecondModule&) = delete;
    TSecondModule& operator=(const TSecondModule&) = delete;

    template <typename Routine>
    Routine* Entry(const char* name) const {
        // When the library failed to load this yields null, so each test asserts on the routine
        // pointers and prints dlerror to say why.
        return handle_ != nullptr ? reinterpret_cast<Routine*>(dlsym(handle_, name)) : nullptr;
    }

    // Whether Address lies in the module.
    bool Holds(std::uintptr_t address) const {
        Dl_info own{};
        Dl_info other{};
        // Both addresses must resolve, and their images' base addresses must match. The module's
        // own export SecondModuleNotifications fixes which base counts as the module's; if either
        // dladdr fails, the answer is false.
        return dladdr(dlsym(handle_, "SecondModuleNotifications"), &own) != 0 &&
               dladdr(reinterpret_cast<const void*>(address), &other) != 0 &&
               own.dli_fbase == other.dli_fbase;
    }

  private:
    void* handle_;
};

// The thread's records in the traced-threads list, the last first.
std::vector<TZivovaDuvThreadRecord> TracedRecords(pid_t thread) {
    TZivovaDuvThreadsList& threads = TracedThreads();
    // BeginRead and EndRead must pair around every read of the list, so the records are copied out
    // and the vector is returned only after EndRead.
    threads.BeginRead();
    std::vector<TZivovaDuvThreadRecord> records;
    // Walking from Count() - 1 down to 0 puts the newest record first. With an empty list the
    // index starts at -1 and the loop never runs.
    for (int index = threads.Count() - 1; index >= 0; --index) {
        if (threads.GetItem(index).ThreadID == thread) {
            records.push_back(threads.GetItem(index));
        }
    }
    threads.EndRead();
    return records;
}

// What the dialog was shown about.
struct TShown {
    const std::type_info* Type = nullptr;
    std::string Message;
    std::uintptr_t Address = 0;
    pid_t Thread = 0;
};

// The program creates the block under key 0x5ECD. The module, asked for the same key, must return
// the very same pointer, so it finds the program's block instead of making its own.
TEST_F(ProcessingTest, ASecondModuleSharesTheProgramsBlockAndAnswersItsEvents) {
    TSecondModule module;
    const auto block = module.Entry<std::uint8_t*(std::uint32_t)>("SecondModuleBlock");
    const auto raise = module.Entry<bool()>("SecondModuleRaise");
    const auto notifications = module.Entry<int()>("SecondModuleNotifications");
    ASSERT_TRUE(block && raise && notifications) << dlerror();

    TSharedBlock own = CreateSharedBlock(kModuleBlockPrefix, 0x5ECD, 1);
    own.Data()[0] = 1;
    EXPECT_EQ(block(0x5ECD), own.Data());

    // After one raise the module counts exactly one notification. The program's recorder must show
    // a Dialog but no Notify, as the message below states.
    EXPECT_FALSE(raise());
    EXPECT_EQ(notifications(), 1);
    EXPECT_FALSE(recorder_.Has("Notify")) << "the event belongs to the module that raised";
    EXPECT_TRUE(recorder_.Has("Dialog"));
    FreeSharedBlock(own);
}

TEST_F(ProcessingTest, ASecondModulesOwnThreadIsTracedOnceFromItsStartToItsEndWithWhoLetItRun) {
    TSecondModule module;
    const auto start = module.Entry<pid_t(bool)>("SecondModuleStartThread");
    const auto resume = module.Entry<bool()>("SecondModuleResumeThread");
    const auto end = module.Entry<bool()>("SecondModuleEndThread");
    const auto join = module.Entry<bool()>("SecondModuleJoinThread");
    ASSERT_TRUE(start && resume && end && join) << dlerror();

    // Both passes use the same loaded module. The second also goes through the program's hook, and
    // it must still leave exactly one record for the thread.
    for (const bool throughProgram : {false, true}) {
        SCOPED_TRACE(throughProgram ? "started through the program's hook too"
                                    : "started through the module's hook alone");
        const pid_t thread = start(throughProgram);
        ASSERT_NE(thread, 0);
        EXPECT_EQ(TracedRecords(thread).size(), 1u);

        ASSERT_TRUE(resume());
        const std::vector<TZivovaDuvThreadRecord> records = TracedRecords(thread);
        // records[0] is the newest entry, since TracedRecords lists the last first. An empty list
        // skips these checks; the count expectation above reports that case.
        if (!records.empty()) {
            EXPECT_EQ(records[0].CallingThreadID, CurrentThreadID());
            ASSERT_EQ(records[0].CallingStack.size(), 1u);
            Dl_info caller{};
            ASSERT_NE(dladdr(reinterpret_cast<const void*>(records[0].CallingStack[0]), &caller),
                      0);
            // The single calling-stack address must fall in the test program's image, not the
            // module's, because the program's thread let the started thread run.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(caller.dli_fbase), MainModuleHandle())
                << "the calling stack is the program's, which let the thread run";
        }

        ASSERT_TRUE(end());
        EXPECT_TRUE(TracedRecords(thread).empty()) << "still traced after it reached its end";
        // The thread is joined before the next pass starts another one.
        EXPECT_TRUE(join());
    }
}

TEST_F(ProcessingTest, ARaiseASecondModulesOwnHookHandsOverIsDecidedAndReportedByTheProgram) {
    TSecondModule module;
    const auto raise = module.Entry<bool(bool)>("SecondModuleRaiseOnOwnThread");
    ASSERT_TRUE(raise) << dlerror();
    const std::string log = ExpandEnvironmentVars(options_->GetLogFileName());
    // Removing the log first lets the count below see only this test's report.
    std::filesystem::remove(log);
    std::vector<TShown> shown;
    ui_.OnDialog = [&](TDialogRequest& request) {
        const TZivovaDuvExceptionRecord& record = request.Record;
        // The callback copies the record's type, message, address and thread into shown, so the
        // checks after raise returns can read them.
        shown.push_back({record.ExceptionType,
                         static_cast<const std::runtime_error*>(record.ExceptionObject)->what(),
                         record.ExceptionAddress, record.ExceptionThreadID});
    };

    // With true, a handler inside the module catches the exception, so no dialog may appear. With
    // false, nothing catches it and the program must report it once.
    ASSERT_TRUE(raise(true));
    EXPECT_TRUE(shown.empty()) << "caught by a handler of the module, it is no report";

    ASSERT_TRUE(raise(false));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Type, &typeid(std::runtime_error));
    EXPECT_EQ(shown[0].Message, "nobody catches it");
    EXPECT_TRUE(module.Holds(shown[0].Address)) << "raised by the module's code";
    EXPECT_NE(shown[0].Thread, CurrentThreadID()) << "on the module's thread";
    TLogFile file(log, true);
    ASSERT_EQ(file.Count(), 1);
    // Field 2.6 of the single log entry holds the message with a period appended.
    EXPECT_EQ(file.GetItemField("2.6", 0), "nobody catches it.");
}

TEST_F(ProcessingTest, AFaultASecondModuleMadeAnObjectOfIsReportedAtTheFaultingInstruction) {
    TSecondModule module;
    const auto fault = module.Entry<std::uintptr_t()>("SecondModuleFault");
    ASSERT_TRUE(fault) << dlerror();
    std::vector<TShown> shown;
    ui_.OnDialog = [&](TDialogRequest& request) {
        const TZivovaDuvExceptionRecord& record = request.Record;
        shown.push_back(
            {record.ExceptionType, "", record.ExceptionAddress, record.ExceptionThreadID});
    };

    // The module returns the address of the instruction that faulted. The dialog must be shown
    // once with EAccessViolation and exactly that address.
    const std::uintptr_t at = fault();
    ASSERT_NE(at, 0u);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(shown[0].Type, nullptr);
    // This compares the type names, unlike the runtime_error check above, which compares type_info
    // pointers.
    EXPECT_STREQ(shown[0].Type->name(), typeid(EAccessViolation).name());
    EXPECT_EQ(shown[0].Address, at);
}

}  // namespace
}  // namespace zivovaduv::testing
