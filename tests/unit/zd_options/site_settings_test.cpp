/*
 * Tests how site settings, given as name=value lines, are applied to a TZivovaDuvModuleOptions,
 * with one verdict for each line saying whether it was taken and, if not, why. Lines turns pairs
 * into numbered settings as a file would give them. Image serialises the options with
 * SaveToStream, so a test can prove that a taken value reached the stored form and a refused one
 * changed nothing at all. The last test runs the file path end to end. It writes an INI file with
 * several sections, applies only the section named after the program's path, and formats each
 * verdict with SiteSettingLogText, with passwords masked.
 */
#include "exception/base/options/site_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;
using TOptions = TZivovaDuvModuleOptions;

// Each setting's first field is its 1-based position, standing in for the line number a file would
// give.
std::vector<TSiteSetting> Lines(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<TSiteSetting> settings;
    for (const auto& [name, value] : pairs) {
        settings.push_back({settings.size() + 1, name, value});
    }
    return settings;
}

// The whole stored form of the options. Comparing two of these catches any change to a stored
// field, including one the test does not read back.
std::vector<std::uint8_t> Image(const TOptions& options) {
    std::vector<std::uint8_t> image;
    options.SaveToStream(image);
    return image;
}

// Every option of the options object that a site may set, each with a value other than its
// default, read back as the library reads it.
TEST(SiteSettings, EveryOptionCanBeSetAndIsReadBack) {
    using TRead = std::function<std::string(const TOptions&)>;
    // Turns numeric getters into text, so every reader can be compared with its case's value as a
    // string.
    const auto number = [](auto value) { return std::to_string(value); };
    // Each case holds a setting's name, a value different from the default, and a reader that
    // turns the option back into text in the value's own form.
    const struct {
        const char* name;
        const char* value;
        TRead read;
    } cases[] = {
        {"SMTPFrom", "velkoran@farmacia.test", [](const TOptions& o) { return o.SMTPFrom(); }},
        {"SMTPHost", "smtp.provedor.test", [](const TOptions& o) { return o.SMTPHost(); }},
        {"SMTPUserID", "farmacia", [](const TOptions& o) { return o.SMTPUserID(); }},
        {"SMTPPassword", "s3nha", [](const TOptions& o) { return o.SMTPPassword(); }},
        {"SMTPPort", "2525", [&](const TOptions& o) { return number(o.SMTPPort()); }},
        {"ProxyURL", "proxy.farmacia.test", [](const TOptions& o) { return o.ProxyURL(); }},
        {"ProxyUserID", "caixa", [](const TOptions& o) { return o.ProxyUserID(); }},
        {"ProxyPassword", "segredo", [](const TOptions& o) { return o.ProxyPassword(); }},
        {"ProxyPort", "3128", [&](const TOptions& o) { return number(o.ProxyPort()); }},
        {"BugTrackerUserID", "bot", [](const TOptions& o) { return o.BugTrackerUserID(); }},
        {"BugTrackerPassword", "pw", [](const TOptions& o) { return o.BugTrackerPassword(); }},
        {"BugTrackerAssignTo", "ana", [](const TOptions& o) { return o.BugTrackerAssignTo(); }},
        {"BugTrackerProject", "PedidosK", [](const TOptions& o) { return o.BugTrackerProject(); }},
        {"BugTrackerCategory", "erros", [](const TOptions& o) { return o.BugTrackerCategory(); }},
        {"BugTrackerID", "42", [](const TOptions& o) { return o.BugTrackerID(); }},
        {"ZipPassword", "zip", [](const TOptions& o) { return o.ZipPassword(); }},
        {"Reserved1", "7", [&](const TOptions& o) { return number(o.Reserved1()); }},
        {"TerminateAction", "1", [&](const TOptions& o) { return number(o.TerminateAction()); }},
        {"FreezeActivate", "1", [&](const TOptions& o) { return number(o.FreezeActivate()); }},
        {"FreezeTimeout", "90", [&](const TOptions& o) { return number(o.FreezeTimeout()); }},
        {"ShowOptions", "101000000000000000000000000000000000000000000001",
         [&](const TOptions& o) {
             // Rebuilds the 48-character string in the order the value uses, where character i is
             // bit i % 8 of byte i / 8. The value "1010…01" thus sets bits 0, 2 and 47.
             std::string bits;
             for (int i = 0; i < 48; ++i) {
                 bits += (o.ShowOptions()[i / 8] >> (i % 8)) & 1 ? '1' : '0';
             }
             return bits;
         }},
        {"DialogType", "3", [&](const TOptions& o) { return number(o.DialogType()); }},
        {"Language", "Portuguese", [](const TOptions& o) { return o.Language(); }},
        {"Reserved2", "1", [&](const TOptions& o) { return number(o.Reserved2()); }},
        {"FiltersActive", "0", [&](const TOptions& o) { return number(o.FiltersActive()); }},
        {"AppendReportToMessage", "1",
         [&](const TOptions& o) { return number(o.AppendReportToMessage()); }},
        {"SaveLogFile", "0", [&](const TOptions& o) { return number(o.SaveLogFile()); }},
        {"LogOptions", "63", [&](const TOptions& o) { return number(o.LogOptions()); }},
        {"AttachOptions", "1023", [&](const TOptions& o) { return number(o.AttachOptions()); }},
        {"DetailsStartPage", "5", [&](const TOptions& o) { return number(o.DetailsStartPage()); }},
        {"ErrorsNumber", "100", [&](const TOptions& o) { return number(o.ErrorsNumber()); }},
        {"TerminateAfterErrors", "0",
         [&](const TOptions& o) { return number(o.TerminateAfterErrors()); }},
        {"OutputPath", "/var/log/velkoran", [](const TOptions& o) { return o.OutputPath(); }},
        {"EmailRecipients", "a@b.test;c@d.test",
         [](const TOptions& o) { return o.EmailRecipients(); }},
        {"EmailSubject", "Erro %USER%", [](const TOptions& o) { return o.EmailSubject(); }},
        {"EmailMessage", "Veja o anexo", [](const TOptions& o) { return o.EmailMessage(); }},
        {"EmailSendMode", "3", [&](const TOptions& o) { return number(o.EmailSendMode()); }},
        {"WebSendMode", "6", [&](const TOptions& o) { return number(o.WebSendMode()); }},
        {"AdditionalFiles", "/a.txt;/b.txt", [](const TOptions& o) { return o.AdditionalFiles(); }},
        {"DialogOptions", "0", [&](const TOptions& o) { return number(o.DialogOptions()); }},
        {"AutoCloseSeconds", "30", [&](const TOptions& o) { return number(o.AutoCloseSeconds()); }},
        {"SupportURL", "https://suporte.test", [](const TOptions& o) { return o.SupportURL(); }},
        {"HTMLLayout", "<p><%HTML_TAG%></p>", [](const TOptions& o) { return o.HTMLLayout(); }},
        {"TooManyErrorsAction", "0",
         [&](const TOptions& o) { return number(o.TooManyErrorsAction()); }},
        {"TooManyErrorsCount", "5",
         [&](const TOptions& o) { return number(o.TooManyErrorsCount()); }},
        {"TooManyErrorsMinutes", "3",
         [&](const TOptions& o) { return number(o.TooManyErrorsMinutes()); }},
        {"StackOptions", "31", [&](const TOptions& o) { return number(o.StackOptions()); }},
        {"ThreadOptions", "511", [&](const TOptions& o) { return number(o.ThreadOptions()); }},
        {"WebURL", "https://farmacia.test/up", [](const TOptions& o) { return o.WebURL(); }},
        {"UploadPort", "8443", [&](const TOptions& o) { return number(o.UploadPort()); }},
        {"WebUserID", "web", [](const TOptions& o) { return o.WebUserID(); }},
        {"WebPassword", "webpw", [](const TOptions& o) { return o.WebPassword(); }},
        {"Activated", "0", [&](const TOptions& o) { return number(o.Activated()); }},
        {"CustomizedText157", "E-mail inválido.", [](const TOptions& o) { return o.Text(157); }},
        {"ExceptionsFilter1", "1|EDatabaseError|2|4|2|1|Banco fora do ar | tente de novo",
         [&](const TOptions& o) {
             // Without this guard, a setting that added no filter would index an empty list.
             if (o.ExceptionsFilters().Count() == 0) {
                 return std::string();
             }
             const TZivovaDuvExceptionFilter& f = o.ExceptionsFilters()[0];
             // The count goes first so that the test also proves the setting replaced the filter
             // list, giving "1 " rather than a longer list. The message comes last and is read
             // back whole, including its own "|". This shows that every field after the sixth
             // belongs to the message.
             return number(o.ExceptionsFilters().Count()) + " " + number(f.Active) + "|" +
                    f.ExceptionClassName + "|" + number(f.HandlerType) + "|" +
                    number(f.FilterDialogType) + "|" + number(f.FilterActionType) + "|" +
                    number(f.FilterTerminateType) + "|" + f.ExceptionMessage;
         }},
    };
    // Every case starts from new options, so one case's setting cannot make another pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOptions options("", false);
        const std::vector<std::uint8_t> defaults = Image(options);
        // Without this check, a case whose value equals the default would pass even if the setting
        // were ignored.
        ASSERT_NE(c.read(options), c.value) << "the value is the default";
        const auto verdicts = ApplySiteSettings(options, Lines({{c.name, c.value}}));
        ASSERT_EQ(verdicts.size(), 1u);
        EXPECT_TRUE(verdicts[0].Taken) << verdicts[0].Reason;
        // The filter reader prefixes the filter count, so the expected text gets "1 " in front.
        const std::string expected =
            std::string(c.name) == "ExceptionsFilter1" ? std::string("1 ") + c.value : c.value;
        EXPECT_EQ(c.read(options), expected);
        // Activated is no part of the stored image.
        if (std::string(c.name) != "Activated") {
            EXPECT_NE(Image(options), defaults);
        }
    }
}

// An unknown name, a value outside its option's range or one that is no number leaves the
// options exactly as they were and says why.
TEST(SiteSettings, ValuesOutsideTheirRangeAreRefusedAndChangeNothing) {
    // Each case is a bad line and the exact reason it must give. An empty value or trailing
    // letters fail the number check, 99999999999 lies beyond the 32-bit maximum, and a filter with
    // too few fields is answered with the field layout it expects.
    const struct {
        const char* name;
        const char* value;
        const char* reason;
    } cases[] = {
        {"DialogType", "9", "not a number from 0 to 3"},
        {"DialogType", "-1", "not a number from 0 to 3"},
        {"DialogType", "two", "not a number from 0 to 3"},
        {"SMTPPort", "70000", "not a number from 1 to 65535"},
        {"SMTPPort", "0", "not a number from 1 to 65535"},
        {"SMTPPort", "25a", "not a number from 1 to 65535"},
        {"SMTPPort", "", "not a number from 1 to 65535"},
        {"EmailSendMode", "4", "not a number from 0 to 3"},
        {"WebSendMode", "7", "not a number from 0 to 6"},
        {"AttachOptions", "1024", "not a number from 0 to 1023"},
        {"FreezeTimeout", "1.5", "not a number from 1 to 86400"},
        {"FreezeTimeout", "0", "not a number from 1 to 86400"},
        {"TooManyErrorsCount", "0", "not a number from 1 to 2147483647"},
        {"ErrorsNumber", "99999999999", "not a number from 0 to 2147483647"},
        {"FreezeActivate", "yes", "not 0 or 1"},
        {"ShowOptions", "0101", "not 48 characters 0 or 1"},
        {"CustomizedText158", "x", "no customised text 158"},
        {"ExceptionsFilter1", "1|EOrderError|3|0|0|0|", "not a number from 0 to 2"},
        {"ExceptionsFilter1", "1||0|0|0|0|", "no exception class"},
        {"ExceptionsFilter1", "1|EOrderError",
         "not Active|Class|HandlerType|DialogType|"
         "ActionType|TerminateType|Message"},
        {"SMTPHots", "mail.test", "no such setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        TOptions options("", false);
        // DialogType and SMTPPort start away from their defaults, so a refused value that reset a
        // field to its default would still show up in the image comparison.
        options.SetDialogType(2);
        options.SetSMTPPort(587);
        const std::vector<std::uint8_t> before = Image(options);
        const auto verdicts = ApplySiteSettings(options, Lines({{c.name, c.value}}));
        ASSERT_EQ(verdicts.size(), 1u);
        EXPECT_FALSE(verdicts[0].Taken);
        EXPECT_EQ(verdicts[0].Reason, c.reason);
        // A byte-for-byte identical image shows that a refused line wrote nothing, not even part
        // of a value.
        EXPECT_EQ(Image(options), before);
    }
}

// The section of the program's name, line by line in the file's order: each line's number,
// whether it was taken, and passwords never written out.
TEST(SiteSettings, AFileGivesEachProgramItsSectionAndEachLineAVerdict) {
    // The process ID in the name keeps parallel test runs from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("site_" + std::to_string(getpid()) + ".ini");
    std::ofstream(file) << "[outro]\r\nSMTPHost=10.0.0.9\r\n"
                           "[VELKORAN]\r\n; the support's server\r\nsmtphost = \"10.0.0.5\"\r\n"
                           "DialogType=9\r\nSMTPPassword=s3nha\r\nenviar tudo\r\n\r\n"
                           "ExceptionsFilter1=1|EOrderError|0|0|1|0|\r\n[depois]\r\nSMTPPort=1\r\n";
    TOptions options("", false);
    TZivovaDuvExceptionFilter stored;
    stored.ExceptionClassName = "EStored";
    // A stored filter is added first, so the test can show that the site's filter replaces it
    // rather than joining it.
    options.ExceptionsFilters().Add(stored);
    std::vector<std::string> log;
    for (const TSiteSettingVerdict& verdict :
         ApplySiteSettingsFile(options, file.string(), "/opt/farmacia/velkoran")) {
        // The verdict's line number, its section, the name as the file spelled it, and the reason
        // for a refusal all show in this text. The password is printed as asterisks.
        log.push_back(SiteSettingLogText("ZivovaDuv.ini", "/opt/farmacia/velkoran", verdict));
    }
    // The file is removed before the checks, so a failed assertion does not leave it behind.
    fs::remove(file);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "ZivovaDuv.ini [velkoran] line 5 taken: smtphost=10.0.0.5",
                       "ZivovaDuv.ini [velkoran] line 6 refused, the stored value stays: "
                       "DialogType=9 (not a number from 0 to 3)",
                       "ZivovaDuv.ini [velkoran] line 7 taken: SMTPPassword=********",
                       "ZivovaDuv.ini [velkoran] line 8 refused, the stored value stays: "
                       "enviar tudo (no \"=\")",
                       "ZivovaDuv.ini [velkoran] line 10 taken: "
                       "ExceptionsFilter1=1|EOrderError|0|0|1|0|"}));
    // The surrounding quotes and the spaces around "=" are stripped, and the lowercase name still
    // matches SMTPHost.
    EXPECT_EQ(options.SMTPHost(), "10.0.0.5");
    // DialogType=9 was refused, so the value the options started with stays.
    EXPECT_EQ(options.DialogType(), 2);
    EXPECT_EQ(options.SMTPPassword(), "s3nha");
    // SMTPPort=1 sits under "[depois]" and is never applied, so the port keeps the value it
    // started with.
    EXPECT_EQ(options.SMTPPort(), 25);
    // The site's filters take the place of the stored ones.
    ASSERT_EQ(options.ExceptionsFilters().Count(), 1u);
    EXPECT_EQ(options.ExceptionsFilters()[0].ExceptionClassName, "EOrderError");
}

}  // namespace
}  // namespace zivovaduv
