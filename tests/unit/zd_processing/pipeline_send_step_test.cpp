// The sending step of the processing road with the dialogs a program installs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "exception/base/options/option_bits.h"
#include "exception/processing/exception_record.h"
#include "exception/processing/library_start.h"
#include "exception/processing/library_state.h"
#include "exception/processing/pipeline_send_step.h"
#include "tests/support/closed_port.h"
#include "tests/support/send_fakes.h"

namespace zivovaduv {
namespace {

// A mail to a closed loopback port fails at once; the progress dialog and the result message
// are the installed dialogs'.
TEST(PipelineSendStep, TheSendShowsItsProgressAndResultInTheInstalledDialogs) {
    char pattern[] = "/tmp/zd_step_XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    SetProgramKind(TProgramKind::GUI);
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    options.SetOutputPath(folder);
    options.SetEmailSendMode(2);
    options.SetEmailRecipients("support@example.test");
    options.SetSMTPHost("127.0.0.1");
    options.SetSMTPPort(velkoran::testing::ClosedLoopbackPort());
    options.SetAttachOptions(kAttachShowSendProgress | kAttachShowSendResult);
    options.SetThreadOptions(0);
    TZivovaDuvExceptionRecord record;
    record.Options = &options;
    record.ReportText = "Report text";

    test::RecordingSendDialogs dialogs;
    TPipelineSendStep step;
    step.SetSendDialogs(&dialogs);
    TSendRequest request(record, "Report text");
    step.SendReport(request);
    EXPECT_EQ(dialogs.Calls("open").size(), 1u);
    EXPECT_EQ(dialogs.Calls("message"),
              std::vector<std::string>{
                  "message Information. Sorry, sending the message didn't work. (error)"});
    step.SetSendDialogs(nullptr);
    SetProgramKind(TProgramKind::Console);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zivovaduv
