#include "exception/capture/options/site_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

TSiteSettingLookup From(const std::map<std::string, std::string, std::less<>>& values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
}

TEST(SiteSettings, SetTheNamedOptionsAndLeaveTheRest) {
    TZivovaDuvModuleOptions options("", false);
    options.SetEmailSubject("stored subject");
    ApplySiteSettings(options, From({{"EmailRecipients", "suporte@farmacia.test"},
                                     {"SMTPHost", "mail.farmacia.test"},
                                     {"SMTPPort", "2525"},
                                     {"EmailSendMode", "2"},
                                     {"WebURL", "https://farmacia.test/upload"},
                                     {"WebSendMode", "2"},
                                     {"DialogType", "3"},
                                     {"OutputPath", "/var/log/velkoran"},
                                     {"FreezeActivate", "1"},
                                     {"FreezeTimeout", "5"},
                                     {"ZipPassword", "not a site setting"}}));
    EXPECT_EQ(options.EmailRecipients(), "suporte@farmacia.test");
    EXPECT_EQ(options.SMTPHost(), "mail.farmacia.test");
    EXPECT_EQ(options.SMTPPort(), 2525);
    EXPECT_EQ(options.EmailSendMode(), 2);
    EXPECT_EQ(options.WebURL(), "https://farmacia.test/upload");
    EXPECT_EQ(options.WebSendMode(), 2);
    EXPECT_EQ(options.DialogType(), 3);
    EXPECT_EQ(options.OutputPath(), "/var/log/velkoran");
    EXPECT_TRUE(options.FreezeActivate());
    EXPECT_EQ(options.FreezeTimeout(), 5);
    EXPECT_EQ(options.EmailSubject(), "stored subject");
    EXPECT_EQ(options.ZipPassword(), "");
}

// A typing error keeps the value it was meant to replace; an empty text is a value.
TEST(SiteSettings, ValuesThatDoNotReadLeaveTheOptionAsItWas) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"SMTPPort", "70000"},    {"SMTPPort", "25a"},     {"SMTPPort", ""},
                 {"DialogType", "-1"},     {"DialogType", "two"},   {"FreezeActivate", "yes"},
                 {"FreezeTimeout", "1.5"}, {"EmailSendMode", "256"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        TZivovaDuvModuleOptions options("", false);
        options.SetSMTPPort(587);
        options.SetDialogType(2);
        options.SetFreezeTimeout(60);
        options.SetEmailSendMode(2);
        ApplySiteSettings(options, From({{c.name, c.value}}));
        EXPECT_EQ(options.SMTPPort(), 587);
        EXPECT_EQ(options.DialogType(), 2);
        EXPECT_FALSE(options.FreezeActivate());
        EXPECT_EQ(options.FreezeTimeout(), 60);
        EXPECT_EQ(options.EmailSendMode(), 2);
    }
    TZivovaDuvModuleOptions options("", false);
    options.SetSMTPHost("127.0.0.1");
    ApplySiteSettings(options, From({{"SMTPHost", ""}}));
    EXPECT_EQ(options.SMTPHost(), "");
}

TEST(SiteSettings, AFileGivesEachProgramTheSectionOfItsName) {
    const fs::path file = fs::temp_directory_path() / ("site_" + std::to_string(getpid()) + ".ini");
    std::ofstream(file) << "[outro]\r\nSMTPHost=10.0.0.9\r\n"
                           "[VELKORAN]\r\n; the support's server\r\nsmtphost = \"10.0.0.5\"\r\n";
    TZivovaDuvModuleOptions options("", false);
    ApplySiteSettingsFile(options, file.string(), "/opt/farmacia/velkoran");
    EXPECT_EQ(options.SMTPHost(), "10.0.0.5");
    fs::remove(file);
}

}  // namespace
}  // namespace zivovaduv
