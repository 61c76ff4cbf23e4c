// What the report viewer is given to show: its lists in the columns of its pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>

#include "exception/processing/viewer_report_ui.h"
#include "exception/report/text/list_sections.h"

namespace zivovaduv {
namespace {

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

struct TRequestFixture {
    TRequestFixture() {
        options.SetText(99, "Thread da Exceção");
        modules.Add(Module("/opt/velkoran/velkoran", kModuleTypeProgram));
        modules.Add(Module("/lib/libQt6Core.so.6", kModuleTypeLibrary));
        stack.Add(Item(static_cast<std::uint32_t>(getpid()), 0, "OpenNewOrder"));
        stack.Add(Item(static_cast<std::uint32_t>(getpid()), 0, "notify"));
        // A thread that is gone: no thread id reaches this high.
        stack.Add(Item(2147483600, 0, "Listen"));
        stack.Add(Item(2147483600, 1, "RouteTerminationSignals"));
        record.Options = &options;
        record.ExceptionThreadID = getpid();
        record.ModulesList = &modules;
        record.CallStack = &stack;
    }
    TZivovaDuvModuleOptions options{"/opt/velkoran/velkoran", false};
    TZivovaDuvModulesList modules;
    TZivovaDuvStackList stack;
    TZivovaDuvExceptionRecord record;
};

TEST(ViewerShowRequest, ModulesFillTheColumnsOfTheModulesPage) {
    TRequestFixture fixture;
    TDialogRequest dialog(fixture.record);
    const TViewerShowRequest show = BuildViewerShowRequest(dialog);
    const auto& rows = show.Lists[kListModules];
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> program = {
        "00007F0000400000",       "velkoran",     "Pedidos", "2.1.0", "4096",
        FileDateText(1765000000), "/opt/velkoran"};
    EXPECT_EQ(rows[0].Texts, program);
    EXPECT_EQ(rows[0].Image, 2);
    EXPECT_EQ(rows[1].Image, 0);
}

TEST(ViewerShowRequest, CallStackGroupsCarryTheReportsThreadLines) {
    TRequestFixture fixture;
    TDialogRequest dialog(fixture.record);
    const TViewerShowRequest show = BuildViewerShowRequest(dialog);
    std::vector<std::string> headers;
    for (const TViewerRow& row : show.Lists[kListCallStack]) {
        if (row.Header) {
            headers.push_back(row.Texts.at(0));
        }
    }
    const std::string main = std::to_string(getpid());
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "*Thread da Exceção: ID=" + main + "; Priority=Normal; Class=; [Main]",
                           "Running Thread: ID=2147483600; Priority=??; Class=",
                           "Calling Thread: ID=2147483600; Priority=??; Class="}));
}

// Activating a call-stack row hands the development environment its module's link time.
TEST(ViewerShowRequest, CallStackRowsCarryTheirModulesLinkTime) {
    TRequestFixture fixture;
    fixture.modules.GetItem(0)->LinkTime = 46000.5;
    fixture.stack.GetItem(0).Module = fixture.modules.GetItem(0);
    TDialogRequest dialog(fixture.record);
    const TViewerShowRequest show = BuildViewerShowRequest(dialog);
    const auto& rows = show.Lists[kListCallStack];
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].Texts.at(6), std::to_string(std::bit_cast<std::uint64_t>(46000.5)));
    EXPECT_EQ(rows[2].Texts.at(6), "0");
}

TEST(ViewerShowRequest, EachPageGetsItsPartOfTheReportAndTheSupportPage) {
    TRequestFixture fixture;
    fixture.options.SetSupportURL("http://suporte.farmacia.test/");
    fixture.record.ReportText = "the whole report";
    TDialogRequest dialog(fixture.record);
    dialog.GeneralText = "general";
    dialog.AssemblerText = "assembler";
    dialog.CPUText = "cpu";
    const TViewerShowRequest show = BuildViewerShowRequest(dialog);
    EXPECT_EQ(show.Text(kFieldGeneralText), "general");
    EXPECT_EQ(show.Text(kFieldAssemblerText), "assembler");
    EXPECT_EQ(show.Text(kFieldCPUText), "cpu");
    EXPECT_EQ(show.Text(kFieldSupportURL), "http://suporte.farmacia.test/");
}

TEST(ViewerShowRequest, TheTerminateChoiceComesOnlyPastTheErrorsAllowed) {
    TRequestFixture fixture;
    fixture.options.SetTerminateAfterErrors(3);
    TDialogRequest dialog(fixture.record);
    for (const auto& [count, shown] : {std::pair{3, 0}, std::pair{4, 1}}) {
        dialog.ExceptionCount = count;
        EXPECT_EQ(BuildViewerShowRequest(dialog).Head.ShowTerminate, shown) << count;
    }
}

}  // namespace
}  // namespace zivovaduv
