#include <filesystem>
#include <string>
#include <vector>

#include "exception/base/utils/mail_date.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/services.h"
#include "exception/report/sysinfo/os_info.h"
#include "processing_fixture.h"
#include "tests/integration/zd_mail/mail_fixtures.h"

namespace zivovaduv::testing {
namespace {

// The running library serves the lower parts from the report side and the processing: the
// distribution's name, the user's mail program, the running module's options, and no box
// while no viewer runs.
TEST_F(ProcessingTest, TheRunningLibrarysServicesAreTheReportSidesOwn) {
    const TZivovaDuvServices& services = Services();
    EXPECT_NE(&services, &StandaloneServices());
    EXPECT_EQ(services.OSName(), GetOSTypeText());
    const std::string before = CurrentMailDate();
    const std::string date = services.MailDate();
    EXPECT_TRUE(date == before || date == CurrentMailDate()) << date;
    EXPECT_EQ(services.CurrentOptions(), options_);
    EXPECT_FALSE(services.SendProgressWindowOpen());
    EXPECT_FALSE(
        services.MessageBox("Probably internal bug", "Send it?", TMessageBoxKind::AskYesNoError));

    test::MailProgramStandIns programs;
    const std::string log = GetTempFolder() + "zd_services_" + std::to_string(getpid()) + ".log";
    test::WriteFile(log, "log");
    EXPECT_TRUE(services.SendMailWithAttachment("support@example.test",
                                                "ZivovaDuv 6.0.6 critical bug.", log));
    std::filesystem::remove(log);
    const auto calls = programs.Calls("xdg-email");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0],
              (std::vector<std::string>{
                  "--utf8", "--subject", "ZivovaDuv 6.0.6 critical bug.", "--body", "", "--attach",
                  GetTempFolder() + "mail/zd_services_" + std::to_string(getpid()) + ".log",
                  "support@example.test"}));
}

}  // namespace
}  // namespace zivovaduv::testing
