/*
 * Drives exceptions through the whole processing road using the recording fixture and checks what
 * comes out of it. A parameterized table ties options, filters and the handler kind to the
 * dispatch result and to which of Notify, Dialog and SavingLog were recorded. The other tests
 * cover the order and thread of each event, the duplicate-aware reproduce question, a dispatch
 * from inside a handler, and which exception a manager call reports. They also check the report's
 * text, how the log reads back, the call-stack page, isolation of the record between dispatches,
 * the assembler dump and the main-thread pump. The last tests cover the order of the ZivovaDuv
 * components.
 */
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <thread>

#include "exception/base/errors.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/strings.h"
#include "exception/processing/viewer_report_ui.h"
#include "exception/report/log/log_file.h"
#include "processing_fixture.h"

// A routine of this test for the report's assembler dump; kept out of line so that its code
// exists on its own.
extern "C" __attribute__((noinline)) int ZdProcessingSampleRoutine(int value) {
    // The assembler test passes this routine's address as the exception address.
    return value * 3 + 1;
}

namespace zivovaduv::testing {
namespace {

// Filters match it by its class name "EOrderError".
class EOrderError : public Exception {
  public:
    using Exception::Exception;
};

// Builds an active filter for EOrderError. In the result table, action 0 gives "not reported,
// false", action 1 gives "not reported, true", and action 2 reports the exception; dialog 0 means
// no dialog.
TZivovaDuvExceptionFilter Filter(std::uint8_t action, std::uint8_t dialog = 1,
                                 std::uint8_t terminate = 0) {
    TZivovaDuvExceptionFilter filter;
    filter.Active = true;
    filter.ExceptionClassName = "EOrderError";
    filter.FilterActionType = action;
    filter.FilterDialogType = dialog;
    filter.FilterTerminateType = terminate;
    return filter;
}

// One row of the table: the setup to apply, EAbort instead of EOrderError when Abort is set, the
// handler kind, the expected dispatch result, and whether Notify, Dialog and SavingLog should be
// recorded.
struct TResultCase {
    const char* Name;
    std::function<void(TZivovaDuvModuleOptions&, ProcessingTest&)> Setup;
    bool Abort;
    std::uint8_t HandlerKind;
    bool Result;
    bool Notified;
    bool DialogShown;
    bool Logged;
};

void NoSetup(TZivovaDuvModuleOptions&, ProcessingTest&) {}

// The two framework-thread rows expect no notification and no dialog; the filter has no effect
// there, and only the thread option changes the result.
const TResultCase kResultCases[] = {
    {"reported", NoSetup, false, kHandlerNormal, false, true, true, true},
    {"ThreadOptions 128",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) {
         o.SetThreadOptions(o.ThreadOptions() | kThreadResultTrueAfterReport);
     },
     false, kHandlerNormal, true, true, true, true},
    {"notify sets Handled false",
     [](TZivovaDuvModuleOptions&, ProcessingTest& t) {
         t.OnNotify = [](TZivovaDuvExceptionRecord&, bool& handled) { handled = false; };
     },
     false, kHandlerNormal, true, true, false, false},
    {"filter: not reported, true",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) { o.ExceptionsFilters().Add(Filter(1)); },
     false, kHandlerNormal, true, false, false, false},
    {"filter: not reported, false",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) { o.ExceptionsFilters().Add(Filter(0)); },
     false, kHandlerNormal, false, false, false, false},
    {"filter: reported without a dialog",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) { o.ExceptionsFilters().Add(Filter(2, 0)); },
     false, kHandlerNormal, false, true, false, true},
    {"filter: a dialog type past the list keeps the configured dialog",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) { o.ExceptionsFilters().Add(Filter(2, 5)); },
     false, kHandlerNormal, false, true, true, true},
    {"filter ignored for the framework thread procedure",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) { o.ExceptionsFilters().Add(Filter(1)); },
     false, kHandlerFrameworkThread, false, false, false, false},
    {"framework thread procedure with ThreadOptions 128",
     [](TZivovaDuvModuleOptions& o, ProcessingTest&) {
         o.SetThreadOptions(o.ThreadOptions() | kThreadResultTrueAfterReport);
     },
     false, kHandlerFrameworkThread, true, false, false, false},
    {"EAbort", NoSetup, true, kHandlerNormal, true, false, false, false},
};

// "filter: not reported, true" becomes "FilterNotReportedTrue".
std::string CaseName(const ::testing::TestParamInfo<TResultCase>& info) {
    // Each run of characters that are not letters or digits ends a word and is dropped, so
    // "ThreadOptions 128" becomes "ThreadOptions128". The names have to stay unique, because gtest
    // rejects duplicates.
    std::string name;
    bool wordStart = true;
    for (const char* at = info.param.Name; *at != '\0'; ++at) {
        // The cast keeps a char with the high bit set from reaching isalnum as a negative value.
        if (std::isalnum(static_cast<unsigned char>(*at)) == 0) {
            wordStart = true;
            continue;
        }
        // Only the first character of a word is upper-cased and the rest is kept as written, so
        // "EAbort" stays "EAbort".
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*at))) : *at;
        wordStart = false;
    }
    return name;
}

class ResultTable : public ProcessingTest, public ::testing::WithParamInterface<TResultCase> {};

TEST_P(ResultTable, EachWayOutOfTheRoadGivesItsResult) {
    const TResultCase& c = GetParam();
    // The setup runs on the shared options and on this fixture, for example to install OnNotify,
    // before anything is dispatched.
    c.Setup(*options_, *this);
    const bool result = c.Abort ? Dispatch(EAbort("quiet"), c.HandlerKind)
                                : Dispatch(EOrderError("Pedido sem itens"), c.HandlerKind);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(recorder_.Has("Notify"), c.Notified);
    EXPECT_EQ(recorder_.Has("Dialog"), c.DialogShown);
    EXPECT_EQ(recorder_.Has("SavingLog"), c.Logged);
    // No row of the table expects a send.
    EXPECT_FALSE(recorder_.Has("Send"));
}

INSTANTIATE_TEST_SUITE_P(Road, ResultTable, ::testing::ValuesIn(kResultCases), CaseName);

TEST_F(ProcessingTest, AFilterThatDoesNotReportStillEndsTheProgramWhenAsked) {
    // Action 1 means the exception is not reported. The end request still produces exactly
    // "Terminating" then "Terminate", with no Notify before them.
    options_->ExceptionsFilters().Add(Filter(1));
    ASSERT_TRUE(SetTerminateApplication(1));
    EXPECT_TRUE(Dispatch(EOrderError("x")));
    EXPECT_EQ(recorder_.Names(), (std::vector<std::string>{"Terminating", "Terminate"}));
}

TEST_F(ProcessingTest, EventsRunOnTheRaisingThreadInRoadOrderWithTheirSections) {
    // Email mode 1 together with a filter of action 2, dialog 1 and terminate 2 produces the whole
    // road, from notification through send to "Restart".
    options_->SetEmailSendMode(1);
    options_->ExceptionsFilters().Add(Filter(2, 1, 2));
    EXPECT_FALSE(Dispatch(EOrderError("Lote vencido")));

    const std::vector<TCall> calls = recorder_.Calls();
    std::vector<std::pair<std::string, int>> road;
    for (const TCall& call : calls) {
        road.emplace_back(call.What, call.Section);
    }
    EXPECT_EQ(road, (std::vector<std::pair<std::string, int>>{{"Notify", 706},
                                                              {"CustomData", 8},
                                                              {"Showing", 12},
                                                              {"Dialog", 13},
                                                              {"Showed", 14},
                                                              {"SavingLog", 15},
                                                              {"SavedLog", 15},
                                                              {"Send", 16},
                                                              {"CheckTooManyErrors", 16},
                                                              {"Terminating", 18},
                                                              {"Restart", 18}}));
    const pid_t raiser = CurrentThreadID();
    for (const TCall& call : calls) {
        // These four are the calls of the recording UI and the recording sender, which run on a
        // different thread; the event handlers run on the raising thread.
        const bool onWorker = call.What == "Dialog" || call.What == "Send" ||
                              call.What == "CheckTooManyErrors" || call.What == "Restart";
        EXPECT_EQ(call.Thread == raiser, !onWorker) << call.What;
    }
}

// The question how to reproduce the error follows the detailed dialog when the options ask for
// it, but not for a report already in the log: that one is neither logged nor sent again.
TEST_F(ProcessingTest, TheReproduceQuestionIsAskedOnlyForAReportNotYetInTheLog) {
    // Dialog type 3 is the detailed dialog. The log is removed first so that the first dispatch
    // counts as new.
    options_->SetDialogType(3);
    options_->SetLogOptions(kLogNoDuplicateErrors | kLogAskReproduceSteps);
    // The earlier tests of this run may have logged the same error already.
    std::filesystem::remove(ExpandEnvironmentVars(options_->GetLogFileName()));
    std::vector<bool> asked;
    // The same message is dispatched twice. Only the first pass should record "Request", because
    // the second one is already in the log.
    for (int time = 0; time < 2; ++time) {
        recorder_.Clear();
        Dispatch(EOrderError("Lote vencido"));
        const std::vector<std::string> names = recorder_.Names();
        asked.push_back(std::find(names.begin(), names.end(), "Request") != names.end());
    }
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST_F(ProcessingTest, AnExceptionRaisedInsideAnEventHandlerIsNotReported) {
    bool inner = true;
    // The dispatch made inside the handler returns false and is not processed, so only the outer
    // exception is notified.
    OnNotify = [&](TZivovaDuvExceptionRecord&, bool&) { inner = Dispatch(EOrderError("inner")); };
    EXPECT_FALSE(Dispatch(EOrderError("outer")));
    EXPECT_FALSE(inner);
    const std::vector<std::string> names = recorder_.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Notify"), 1);
}

// A destructor run by the unwinding may raise and catch an exception of its own (a database
// client releasing a statement does); the exception being handled is still the one reported.
TEST_F(ProcessingTest, AManagerCallReportsTheExceptionBeingHandledNotOneCaughtWhileUnwinding) {
    // While the outer throw unwinds, this destructor throws and catches its own exception, so a
    // second exception briefly exists during the catch.
    struct TQuietRelease {
        ~TQuietRelease() {
            try {
                throw std::runtime_error("released");
            } catch (const std::runtime_error&) {
            }
        }
    };
    const void* reported = nullptr;
    OnNotify = [&](TZivovaDuvExceptionRecord& record, bool&) { reported = record.ExceptionObject; };
    const void* handled = nullptr;
    try {
        TQuietRelease release;
        throw EOrderError("outer");
    } catch (const EOrderError& error) {
        handled = &error;
        // With no object given, the manager has to find the exception itself; the check expects it
        // to take the one this catch block holds.
        ExceptionManager(nullptr, 0, 0, MainModuleHandle());
    }
    EXPECT_EQ(reported, handled);
}

TEST_F(ProcessingTest, TheReportTextNamesTheExceptionAndTheRecordIsClearedAfterwards) {
    std::string report;
    ui_.OnDialog = [&](TDialogRequest& request) {
        report = request.Record.ReportText;
        // The message handed to the dialog gets a trailing period: "Pedido sem itens" becomes
        // "Pedido sem itens.".
        EXPECT_EQ(request.Message, "Pedido sem itens.");
    };
    Dispatch(EOrderError("Pedido sem itens"));
    EXPECT_NE(report.find("EOrderError"), std::string::npos);
    EXPECT_NE(report.find("Pedido sem itens."), std::string::npos);
    // Nothing may still be in progress once the dispatch has returned.
    EXPECT_EQ(ExceptionInProgress(), nullptr);
}

// Messages from Qt and the system break their lines with LF alone; the log lays them out as
// its own multi-line values and reads every field back as it was written.
TEST_F(ProcessingTest, AMessageWithLFLineBreaksReadsBackFromTheLogFieldByField) {
    const std::string log = ExpandEnvironmentVars(options_->GetLogFileName());
    // Removing the log first makes the single dispatch its only entry, so Count() is 1.
    std::filesystem::remove(log);
    Dispatch(EOrderError("Pedido n\xC3\xA3o gravado\nMotivo: estoque\n\nLote vencido"));
    TLogFile file(log, true);
    ASSERT_EQ(file.Count(), 1);
    // Every LF in the message comes back as CRLF, including the two around the empty line, and a
    // period is appended at the end.
    EXPECT_EQ(file.GetItemField("2.6", 0),
              "Pedido n\xE3o gravado\r\nMotivo: estoque\r\n\r\nLote vencido.");
    EXPECT_EQ(file.GetItemField("2.5", 0), "EOrderError");
    EXPECT_EQ(file.GetItemField("2.7", 0).size(), 4u);
    EXPECT_EQ(file.GetItemField("2.8", 0), "1");
    // No lone line break is left in the item.
    const std::string item = file.GetText();
    for (std::size_t at = item.find('\n'); at != std::string::npos; at = item.find('\n', at + 1)) {
        // Every '\n' in the stored item must be preceded by a '\r'.
        ASSERT_EQ(item[at - 1], '\r') << item;
    }
}

// The dialog's call-stack page lists the frames the report's table lists, each resolved the
// same way, under the same thread headers.
TEST_F(ProcessingTest, TheDialogsCallStackShowsEveryFrameAsTheReportDoes) {
    std::string report;
    std::vector<TViewerRow> rows;
    // The call-stack list is built from the same request the dialog receives, so the rows and the
    // report text describe the same event.
    ui_.OnDialog = [&](TDialogRequest& request) {
        report = request.Record.ReportText;
        rows = BuildViewerShowRequest(request).Lists[kListCallStack];
    };
    Dispatch(EOrderError("Pedido sem itens"));
    ASSERT_FALSE(rows.empty());
    const auto escaped = [](const std::string& text) {
        // Regex metacharacters in a cell, such as parentheses or dots, are escaped; "$&" writes
        // each match back behind a backslash.
        return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    };
    std::size_t frames = 0;
    for (const TViewerRow& row : rows) {
        // A header row only has to appear in the report right after a '|'.
        if (row.Header) {
            EXPECT_NE(report.find("|" + row.Texts.at(0)), std::string::npos) << row.Texts.at(0);
            continue;
        }
        ++frames;
        // Address, module, unit, class, routine and line as the report's cells hold them.
        std::string cells;
        for (std::size_t column = 0; column < 6; ++column) {
            // The " *" allows the spaces the report pads its cells with.
            cells += R"(\|)" + escaped(row.Texts.at(column)) + " *";
        }
        EXPECT_TRUE(std::regex_search(report, std::regex(cells + R"(\|\r\n)"))) << cells;
    }
    // A frame row starts on a new line with '|', then 16 upper-case hex digits of address, then
    // '|'.
    const std::regex frame(R"(\r\n\|[0-9A-F]{16}\|)");
    const std::size_t start = report.find("Call Stack Information:");
    // The frame count is taken only from the slice between the call-stack heading and the modules
    // heading.
    const std::string table = report.substr(start, report.find("Modules Information:") - start);
    const auto reportFrames = static_cast<std::size_t>(std::distance(
        std::sregex_iterator(table.begin(), table.end(), frame), std::sregex_iterator()));
    EXPECT_EQ(frames, reportFrames) << report;
}

// What a handler does to the record it is handed stays with that event.
TEST_F(ProcessingTest, AHandlerThatChangesTheRecordLeavesTheReportAsItWas) {
    // These changes are made to the copy the handler gets. The dialog still shows the first
    // message with the real thread and address 0, and the second dispatch starts from an untouched
    // record.
    OnNotify = [](TZivovaDuvExceptionRecord& record, bool&) {
        record.ReportText = "changed by the handler";
        record.ExceptionThreadID = 1;
        record.ExceptionAddress = 16;
    };
    std::vector<TZivovaDuvExceptionRecord> shown;
    ui_.OnDialog = [&](TDialogRequest& request) { shown.push_back(request.Record); };
    Dispatch(EOrderError("Primeiro pedido"));
    OnNotify = nullptr;
    Dispatch(EOrderError("Segundo pedido"));
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& [record, message] :
         {std::pair{shown[0], "Primeiro pedido."}, std::pair{shown[1], "Segundo pedido."}}) {
        EXPECT_NE(record.ReportText.find(message), std::string::npos) << record.ReportText;
        EXPECT_EQ(record.ExceptionThreadID, CurrentThreadID());
        // Dispatch never sets Address, so 0 is expected here.
        EXPECT_EQ(record.ExceptionAddress, 0u);
    }
}

TEST_F(ProcessingTest, TheReportDumpsTheCodeAtTheExceptionAddressAndNamesThreadPriorities) {
    std::string report;
    std::string general;
    std::string assembler;
    ui_.OnDialog = [&](TDialogRequest& request) {
        report = request.Record.ReportText;
        general = request.GeneralText;
        assembler = request.AssemblerText;
    };
    const EOrderError error("Estoque insuficiente");
    TDispatchRequest request;
    request.Object = &error;
    request.Type = &typeid(error);
    // The exception address points at the sample routine, whose code the report is expected to
    // dump.
    request.Address = reinterpret_cast<std::uintptr_t>(&ZdProcessingSampleRoutine);
    request.StackPointer = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    request.ModuleHandle = MainModuleHandle();
    DispatchException(request);

    char address[17];
    // Prints 16 zero-padded upper-case hex digits, for example 0x401136 as "0000000000401136". The
    // 17th byte holds the terminator.
    std::snprintf(address, sizeof address, "%016zX", static_cast<std::size_t>(request.Address));
    const std::size_t dump = report.find("Assembler Information:");
    ASSERT_NE(dump, std::string::npos) << report;
    EXPECT_NE(report.find(std::string("\r\n") + address, dump), std::string::npos)
        << report.substr(dump);
    // The detailed dialog's pages get their own parts of the report.
    EXPECT_NE(assembler.find(address), std::string::npos) << assembler;
    // The general page must start with the library's name and version and must not contain the
    // call stack.
    EXPECT_EQ(general.rfind("ZivovaDuv 6.0.6", 0), 0u);
    EXPECT_NE(general.find("EOrderError"), std::string::npos);
    EXPECT_EQ(general.find("Call Stack Information"), std::string::npos);
    // The test runs on the main thread, whose id on Linux equals the process id.
    EXPECT_NE(report.find("Thread: ID=" + std::to_string(getpid()) + "; Priority=Normal"),
              std::string::npos)
        << report;
}

TEST_F(ProcessingTest, TheWaitingMainThreadPumpsOnlyWhileADialogIsOnTheScreen) {
    int passes = 0;
    int passesWithoutDialog = 0;
    SetMainThreadPump([&] { ++passes; });
    // For the first 60 ms no dialog is reported as on screen, so the pump must not have run;
    // during the next 60 ms with the flag set it must run more than once.
    ui_.OnDialog = [&](TDialogRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        passesWithoutDialog = passes;
        ui_.dialogOnScreen = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ui_.dialogOnScreen = false;
    };
    Dispatch(EOrderError("Janela ocupada"));
    SetMainThreadPump(nullptr);
    EXPECT_EQ(passesWithoutDialog, 0);
    EXPECT_GT(passes, 1);
}

// Notification goes to the components newest first and then to the global events, giving 2, 1, 0.
TEST(ZivovaDuvComponent, TheComponentCreatedLastIsCalledFirst) {
    ActivateZivovaDuv();
    std::vector<int> order;
    TZivovaDuv first;
    TZivovaDuv second;
    first.OnExceptionNotify = [&](TZivovaDuvExceptionRecord&, bool&) { order.push_back(1); };
    second.OnExceptionNotify = [&](TZivovaDuvExceptionRecord&, bool&) { order.push_back(2); };
    GlobalEvents().OnExceptionNotify = [&](TZivovaDuvExceptionRecord&, bool&) {
        order.push_back(0);
    };
    TZivovaDuvExceptionRecord record;
    bool handled = true;
    ExceptionNotify(record, false, handled);
    // The global events are cleared here because this test has no fixture TearDown to do it.
    GlobalEvents() = TZivovaDuvEvents{};
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

// A component joins the list when it is constructed and leaves it when it is destroyed, and the
// others keep their order.
TEST(ZivovaDuvComponent, TheListHoldsTheLivingComponentsInTheOrderMade) {
    ActivateZivovaDuv();
    TZivovaDuv first;
    {
        TZivovaDuv second;
        EXPECT_EQ(ZivovaDuvList().Items(), (std::vector<TZivovaDuv*>{&first, &second}));
    }
    EXPECT_EQ(ZivovaDuvList().Items(), std::vector<TZivovaDuv*>{&first});
}

}  // namespace
}  // namespace zivovaduv::testing
