// What the report viewer is given to show: its lists in the columns of its pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <fstream>

#include "exception/processing/report_data_builder.h"
#include "exception/processing/viewer_report_ui.h"
#include "exception/report/text/list_sections.h"

namespace zivovaduv {
namespace {

// Only the file name and the type vary. The fixed handle, version and size come out in the modules
// page as "00007F0000400000", "2.1.x" and "4 Kb".
TZivovaDuvModuleRef Module(const char* fileName, std::uint8_t type) {
    auto module = std::make_shared<TZivovaDuvModuleInfo>();
    module->Handle = 0x7F0000400000;
    module->FileName = fileName;
    module->Description = "Pedidos";
    module->Version = "2.1.0";
    module->Size = 4096;
    module->FileDate = 1765000000;
    module->ModuleType = type;
    return module;
}

// The calling argument is stored in LeakItem; 1 there turns a group's header into a "Calling
// Thread" line, as the call-stack test shows.
TZivovaDuvAddressInfo Item(std::uint32_t thread, std::uint8_t calling, const char* proc) {
    TZivovaDuvAddressInfo info;
    info.Kind = 4;
    info.ThreadID = thread;
    info.LeakItem = calling;
    info.Address = 0x401000;
    info.UnitName = "open_order.cpp";
    info.ProcName = proc;
    info.Line = 55;
    info.LineOffset = 15;
    return info;
}

// The report's data as the processing builds it from its lists.
struct TRequestFixture {
    TRequestFixture() {
        // Text 99 supplies the label of the exception thread's header, "*Thread da Exceção" in the
        // call-stack test.
        options.SetText(99, "Thread da Exceção");
        modules.Add(Module("/opt/velkoran/velkoran", kModuleTypeProgram));
        modules.Add(Module("/lib/libQt6Core.so.6", kModuleTypeLibrary));
        // Two rows sit on this process's main thread and two on thread 2147483600. The last of
        // those is marked as calling, which gives the three group headers checked below.
        stack.Add(Item(static_cast<std::uint32_t>(getpid()), 0, "OpenNewOrder"));
        stack.Add(Item(static_cast<std::uint32_t>(getpid()), 0, "notify"));
        // A thread that is gone: no thread id reaches this high.
        stack.Add(Item(2147483600, 0, "Listen"));
        stack.Add(Item(2147483600, 1, "RouteTerminationSignals"));
        record.Options = &options;
        record.ExceptionThreadID = getpid();
        // The dialog reads the report through this pointer, so each Build refills the same object
        // that the dialog sees.
        dialog.Report = &report;
    }
    // The report's data from the lists as they stand.
    const TViewerShowRequest& Build() {
        // The report is reset first, so that repeated builds, as in the terminate test's loop,
        // don't pile up rows.
        report = TReportData{};
        report.ExceptionThreadID = static_cast<std::uint32_t>(getpid());
        for (std::size_t i = 0; i < stack.Count(); ++i) {
            report.CallStack.push_back(ReportStackItem(stack.GetItem(i)));
        }
        for (std::size_t i = 0; i < modules.Count(); ++i) {
            report.Modules.push_back(ReportModuleInfo(*modules.GetItem(i)));
        }
        report.Threads = {ReportThreadInfo(getpid(), nullptr)};
        show = BuildViewerShowRequest(dialog);
        return show;
    }
    TZivovaDuvModuleOptions options{"/opt/velkoran/velkoran", false};
    TZivovaDuvModulesList modules;
    TZivovaDuvStackList stack;
    TZivovaDuvExceptionRecord record;
    TReportData report;
    // record is declared before dialog, so it is already constructed when dialog is given it.
    TDialogRequest dialog{record};
    TViewerShowRequest show;
};

TEST(ViewerShowRequest, ModulesFillTheColumnsOfTheModulesPage) {
    TRequestFixture fixture;
    // The file name is split in two: "velkoran" goes in the name column and "/opt/velkoran" in the
    // folder column.
    const auto& rows = fixture.Build().Lists[kListModules];
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> program = {
        "00007F0000400000",       "velkoran",     "Pedidos", "2.1.x", "4 Kb",
        FileDateText(1765000000), "/opt/velkoran"};
    EXPECT_EQ(rows[0].Texts, program);
    // The program module gets image 2 and the library gets image 0.
    EXPECT_EQ(rows[0].Image, 2);
    EXPECT_EQ(rows[1].Image, 0);
}

TEST(ViewerShowRequest, CallStackGroupsCarryTheReportsThreadLines) {
    TRequestFixture fixture;
    std::vector<std::string> headers;
    for (const TViewerRow& row : fixture.Build().Lists[kListCallStack]) {
        if (row.Header) {
            headers.push_back(row.Texts.at(0));
        }
    }
    const std::string main = std::to_string(getpid());
    // The main thread has no framework object: the system's name for it stands for its class.
    std::string name;
    // The main thread's system name, read from /proc/self/comm, is what the header gives as the
    // class.
    std::getline(std::ifstream("/proc/self/comm"), name);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(headers,
              (std::vector<std::string>{"*Thread da Exceção: ID=" + main +
                                            "; Priority=Normal; Class=" + name + "; [Main]",
                                        "Running Thread: ID=2147483600; Priority=??; Class=",
                                        "Calling Thread: ID=2147483600; Priority=??; Class="}));
}

// Activating a call-stack row hands the development environment its module's link time.
TEST(ViewerShowRequest, CallStackRowsCarryTheirModulesLinkTime) {
    TRequestFixture fixture;
    fixture.modules.GetItem(0)->LinkTime = 46000.5;
    // Only the first stack row gets a module. Row 0 of the list is the group header, so rows[1] is
    // that stack row.
    fixture.stack.GetItem(0).Module = fixture.modules.GetItem(0);
    const auto& rows = fixture.Build().Lists[kListCallStack];
    ASSERT_GE(rows.size(), 3u);
    // Column 6 holds the link time as the decimal value of its 64-bit IEEE-754 pattern. A row with
    // no module, rows[2], gets "0".
    EXPECT_EQ(rows[1].Texts.at(6), std::to_string(std::bit_cast<std::uint64_t>(46000.5)));
    EXPECT_EQ(rows[2].Texts.at(6), "0");
}

TEST(ViewerShowRequest, EachPageGetsItsPartOfTheReportAndTheSupportPage) {
    TRequestFixture fixture;
    fixture.options.SetSupportURL("http://suporte.farmacia.test/");
    fixture.record.ReportText = "the whole report";
    fixture.dialog.GeneralText = "general";
    fixture.dialog.AssemblerText = "assembler";
    fixture.dialog.CPUText = "cpu";
    const TViewerShowRequest& show = fixture.Build();
    EXPECT_EQ(show.Text(kFieldGeneralText), "general");
    EXPECT_EQ(show.Text(kFieldAssemblerText), "assembler");
    EXPECT_EQ(show.Text(kFieldCPUText), "cpu");
    EXPECT_EQ(show.Text(kFieldSupportURL), "http://suporte.farmacia.test/");
}

TEST(ViewerShowRequest, TheTerminateChoiceComesOnlyPastTheErrorsAllowed) {
    TRequestFixture fixture;
    fixture.options.SetTerminateAfterErrors(3);
    // With 3 errors allowed, a count of 3 hides the terminate choice and a count of 4 shows it.
    for (const auto& [count, shown] : {std::pair{3, 0}, std::pair{4, 1}}) {
        fixture.dialog.ExceptionCount = count;
        EXPECT_EQ(fixture.Build().Head.ShowTerminate, shown) << count;
    }
}

}  // namespace
}  // namespace zivovaduv
