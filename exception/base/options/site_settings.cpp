/*
 * Applies a site's Name=Value settings to a module options object and turns each result into one
 * log line. ApplySiteSettingsFile reads the module's ini section into TSiteSetting lines, and
 * ApplySiteSettings hands each line that has a value to Apply. Apply looks the name up in the
 * kSettings table first, then tries the numbered CustomizedText and ExceptionsFilter forms. Each
 * table entry pairs a name with a parser that checks the text before it calls the options setter,
 * so a refused value never reaches the options. A flag shared across one run lets the first
 * accepted filter line clear the stored filters, and every later one is appended.
 */
#include "exception/base/options/site_settings.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "exception/base/utils/ini_file.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

using TOptions = TZivovaDuvModuleOptions;
// Why a value was refused; none when it was taken.
using TRefusal = std::optional<std::string>;
using TApply = TRefusal (*)(TOptions&, const std::string&);

// The top of the open-ended ranges below, so that those values fit the std::int32_t setters.
constexpr long long kInt32Max = std::numeric_limits<std::int32_t>::max();
// Prefixes of the numbered names that Apply tries after the table; for example "CustomizedText12"
// sets text 12.
constexpr std::string_view kTextPrefix = "CustomizedText";
constexpr std::string_view kFilterPrefix = "ExceptionsFilter";

std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads base 10 and accepts a leading '-', but not '+' or blanks. The end check
    // refuses trailing characters such as "12x", and a number beyond long long's range is refused
    // as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string RangeText(long long min, long long max) {
    return "not a number from " + std::to_string(min) + " to " + std::to_string(max);
}

// A number of the range [Min, Max], or why Text is none.
std::optional<long long> InRange(std::string_view text, long long min, long long max,
                                 TRefusal& refusal) {
    const std::optional<long long> value = Number(text);
    // A wrong number and an unreadable one give the same reason; for example DialogType=9 gives
    // "not a number from 0 to 3".
    if (!value || *value < min || *value > max) {
        refusal = RangeText(min, max);
        return std::nullopt;
    }
    return value;
}

// Text options take the value as it stands, an empty one included, and are never refused.
template <auto Setter>
TRefusal SetText(TOptions& options, const std::string& value) {
    (options.*Setter)(value);
    return std::nullopt;
}

// A number option, or a set whose bits run from 1 up to Max's highest: every value of the
// range is a combination of known bits.
template <typename TValue, auto Setter, long long Min, long long Max>
TRefusal SetNumber(TOptions& options, const std::string& value) {
    TRefusal refusal;
    // Only a number within [Min, Max] reaches the setter, so the cast to TValue cannot narrow; for
    // example SMTPPort's 65535 still fits std::uint16_t.
    if (const auto number = InRange(value, Min, Max, refusal)) {
        (options.*Setter)(static_cast<TValue>(*number));
    }
    return refusal;
}

template <auto Setter>
TRefusal SetFlag(TOptions& options, const std::string& value) {
    // Only exactly "0" or "1" is taken; "true" and " 1" are both refused.
    if (value != "0" && value != "1") {
        return "not 0 or 1";
    }
    (options.*Setter)(value == "1");
    return std::nullopt;
}

// 48 characters "0" or "1", bit 0 of byte 0 first.
TRefusal SetShowOptions(TOptions& options, const std::string& value) {
    if (value.size() != 48 || value.find_first_not_of("01") != std::string::npos) {
        return "not 48 characters 0 or 1";
    }
    TZivovaDuvShowOptions bits{};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '1') {
            // Character i sets bit i % 8 of byte i / 8; for example a '1' at index 10 sets bit 2
            // of byte 1.
            bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | (1u << (i % 8)));
        }
    }
    options.SetShowOptions(bits);
    return std::nullopt;
}

struct TSettingEntry {
    std::string_view Name;
    TApply Apply;
};

// Each macro pastes one option name into both the entry's name and its setter, so an entry cannot
// be listed under one name and set a different option.
#define ZD_TEXT(Name) \
    { #Name, &SetText < &TOptions::Set##Name> }
#define ZD_FLAG(Name) \
    { #Name, &SetFlag < &TOptions::Set##Name> }
#define ZD_NUMBER(Name, Type, Min, Max) \
    { #Name, &SetNumber < Type, &TOptions::Set##Name, Min, Max> }

// In the order of the options object's fields.
constexpr TSettingEntry kSettings[] = {
    ZD_TEXT(SMTPFrom),
    ZD_TEXT(SMTPHost),
    ZD_TEXT(SMTPUserID),
    ZD_TEXT(SMTPPassword),
    ZD_NUMBER(SMTPPort, std::uint16_t, 1, 65535),
    ZD_TEXT(ProxyURL),
    ZD_TEXT(ProxyUserID),
    ZD_TEXT(ProxyPassword),
    ZD_NUMBER(ProxyPort, std::uint16_t, 1, 65535),
    ZD_TEXT(BugTrackerUserID),
    ZD_TEXT(BugTrackerPassword),
    ZD_TEXT(BugTrackerAssignTo),
    ZD_TEXT(BugTrackerProject),
    ZD_TEXT(BugTrackerCategory),
    ZD_TEXT(BugTrackerID),
    ZD_TEXT(ZipPassword),
    ZD_NUMBER(Reserved1, std::uint8_t, 0, 255),
    ZD_NUMBER(TerminateAction, std::uint8_t, 0, 2),
    ZD_FLAG(FreezeActivate),
    ZD_NUMBER(FreezeTimeout, std::int32_t, 1, 86400),
    {"ShowOptions", &SetShowOptions},
    ZD_NUMBER(DialogType, std::uint8_t, 0, 3),
    ZD_TEXT(Language),
    ZD_FLAG(Reserved2),
    ZD_FLAG(FiltersActive),
    ZD_FLAG(AppendReportToMessage),
    ZD_FLAG(SaveLogFile),
    ZD_NUMBER(LogOptions, std::uint8_t, 0, 63),
    ZD_NUMBER(AttachOptions, std::uint16_t, 0, 1023),
    ZD_NUMBER(DetailsStartPage, std::uint8_t, 0, 5),
    ZD_NUMBER(ErrorsNumber, std::int32_t, 0, kInt32Max),
    ZD_NUMBER(TerminateAfterErrors, std::int32_t, 0, kInt32Max),
    ZD_TEXT(OutputPath),
    ZD_TEXT(EmailRecipients),
    ZD_TEXT(EmailSubject),
    ZD_TEXT(EmailMessage),
    ZD_NUMBER(EmailSendMode, std::uint8_t, 0, 3),
    ZD_NUMBER(WebSendMode, std::uint8_t, 0, 6),
    ZD_TEXT(AdditionalFiles),
    ZD_NUMBER(DialogOptions, std::uint16_t, 0, 1023),
    ZD_NUMBER(AutoCloseSeconds, std::int32_t, 0, kInt32Max),
    ZD_TEXT(SupportURL),
    ZD_TEXT(HTMLLayout),
    ZD_NUMBER(TooManyErrorsAction, std::uint8_t, 0, 2),
    ZD_NUMBER(TooManyErrorsCount, std::int32_t, 1, kInt32Max),
    ZD_NUMBER(TooManyErrorsMinutes, std::int32_t, 1, kInt32Max),
    ZD_NUMBER(StackOptions, std::uint8_t, 0, 31),
    ZD_NUMBER(ThreadOptions, std::uint16_t, 0, 511),
    ZD_TEXT(WebURL),
    ZD_NUMBER(UploadPort, std::int32_t, 0, 65535),
    ZD_TEXT(WebUserID),
    ZD_TEXT(WebPassword),
    ZD_FLAG(Activated),
    ZD_NUMBER(CaptureTimeout, std::int32_t, 1, 86400),
    ZD_NUMBER(LeakOptions, std::uint8_t, 0, 31),
};

#undef ZD_TEXT
#undef ZD_FLAG
#undef ZD_NUMBER

// The number after Prefix in Name, when Name is Prefix and digits.
std::optional<long long> Numbered(std::string_view name, std::string_view prefix) {
    // The name must be longer than the prefix, so a bare prefix is no numbered name. The rest must
    // satisfy Number, so "CustomizedText+3" and "CustomizedText3x" fall through to "no such
    // setting".
    if (name.size() <= prefix.size() || !SameText(name.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    return Number(name.substr(prefix.size()));
}

// "Active|Class|HandlerType|DialogType|ActionType|TerminateType|Message"; the message, last,
// may hold "|" itself.
std::optional<TZivovaDuvExceptionFilter> ParseFilter(const std::string& value, TRefusal& refusal) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Exactly six bars are split off. Everything after the sixth, bars included, is the untrimmed
    // message, so "1|EAbort|0|1|0|0|a|b" has the message "a|b". A line with fewer than six bars is
    // refused.
    while (fields.size() < 6) {
        const std::size_t bar = value.find('|', start);
        if (bar == std::string::npos) {
            refusal = "not Active|Class|HandlerType|DialogType|ActionType|TerminateType|Message";
            return std::nullopt;
        }
        fields.push_back(Trim(std::string_view(value).substr(start, bar - start)));
        start = bar + 1;
    }
    TZivovaDuvExceptionFilter filter;
    filter.ExceptionMessage = value.substr(start);
    filter.ExceptionClassName = fields[1];
    // Every number and the class are checked before any of them is used. Each failure overwrites
    // Refusal, so the reason given is that of the last check that failed.
    const auto active = InRange(fields[0], 0, 1, refusal);
    const auto handler = InRange(fields[2], 0, 2, refusal);
    const auto dialog = InRange(fields[3], 0, 4, refusal);
    const auto action = InRange(fields[4], 0, 2, refusal);
    const auto terminate = InRange(fields[5], 0, 2, refusal);
    if (filter.ExceptionClassName.empty()) {
        refusal = "no exception class";
    }
    // Past this point every check passed, so the optionals below all hold values.
    if (refusal) {
        return std::nullopt;
    }
    filter.Active = *active == 1;
    filter.HandlerType = static_cast<std::uint8_t>(*handler);
    filter.FilterDialogType = static_cast<std::uint8_t>(*dialog);
    filter.FilterActionType = static_cast<std::uint8_t>(*action);
    filter.FilterTerminateType = static_cast<std::uint8_t>(*terminate);
    return filter;
}

TRefusal Apply(TOptions& options, const std::string& name, const std::string& value,
               bool& filtersReplaced) {
    // Fixed names are tried first, by SameText, so a name found in the table never reaches the
    // numbered forms.
    for (const TSettingEntry& entry : kSettings) {
        if (SameText(entry.Name, name)) {
            return entry.Apply(options, value);
        }
    }
    if (const auto index = Numbered(name, kTextPrefix)) {
        // A negative index such as "CustomizedText-1" reads as a number and is refused here.
        if (*index < 0 || *index >= kCustomizedTextCount) {
            return "no customised text " + std::to_string(*index);
        }
        options.SetText(static_cast<int>(*index), value);
        return std::nullopt;
    }
    // The number after the prefix is not used: filters are added in the order of their lines,
    // whatever their numbers.
    if (Numbered(name, kFilterPrefix)) {
        TRefusal refusal;
        const std::optional<TZivovaDuvExceptionFilter> filter = ParseFilter(value, refusal);
        if (filter) {
            // Only an accepted filter line clears the stored filters, so when every filter line is
            // refused the stored filters stay.
            if (!filtersReplaced) {
                options.ExceptionsFilters().Clear();
                filtersReplaced = true;
            }
            options.ExceptionsFilters().Add(*filter);
        }
        return refusal;
    }
    return std::string("no such setting");
}

// A login or a password, by its name; a misspelt one too.
bool LooksSecret(std::string_view name) {
    // Matching is by substring of the lower-case name, so "SMTPUserID", "WebUserID" and
    // "ZipPassword" all look secret.
    const std::string lower = LowerCase(name);
    for (const std::string_view word : {"pass", "pwd", "senha", "user", "usuario", "login"}) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The line as the log shows it: the value of a setting that looks like a login or a password
// as stars, taken or not, and so the rest of a line without "=" that starts with such a name.
std::string LoggedLine(const TSiteSetting& setting) {
    // Without "=", Name holds the whole line, so for example "SMTPPassword secret" is logged as
    // "SMTPPassword ********".
    if (!setting.Value) {
        const std::size_t blank = setting.Name.find_first_of(" \t");
        if (blank == std::string::npos || !LooksSecret(setting.Name.substr(0, blank))) {
            return setting.Name;
        }
        return setting.Name.substr(0, blank) + " ********";
    }
    // An empty secret value is shown empty, so the log still tells that it was blank.
    const bool hidden = LooksSecret(setting.Name) && !setting.Value->empty();
    return setting.Name + "=" + (hidden ? std::string("********") : *setting.Value);
}

}  // namespace

std::vector<TSiteSettingVerdict> ApplySiteSettings(TZivovaDuvModuleOptions& options,
                                                   const std::vector<TSiteSetting>& settings) {
    std::vector<TSiteSettingVerdict> verdicts;
    // Shared across all lines, so only the first accepted filter line clears the stored filters.
    bool filtersReplaced = false;
    for (const TSiteSetting& setting : settings) {
        TSiteSettingVerdict verdict{setting, false, {}};
        // A line without "=" is refused before any lookup, so even a known name keeps its stored
        // value.
        const TRefusal refusal = setting.Value
                                     ? Apply(options, setting.Name, *setting.Value, filtersReplaced)
                                     : TRefusal("no \"=\"");
        verdict.Taken = !refusal;
        verdict.Reason = refusal.value_or("");
        verdicts.push_back(std::move(verdict));
    }
    return verdicts;
}

std::vector<TSiteSettingVerdict> ApplySiteSettingsFile(TZivovaDuvModuleOptions& options,
                                                       std::string_view fileName,
                                                       std::string_view moduleFileName) {
    const TIniSection section = ReadZivovaDuvIniSection(fileName, ExtractFileName(moduleFileName));
    std::vector<TSiteSetting> settings;
    for (const TIniLine& line : section.Lines) {
        settings.push_back({line.Number, line.Key, line.Value});
    }
    std::vector<TSiteSettingVerdict> verdicts = ApplySiteSettings(options, settings);
    // The notice goes first and has an empty name, which SiteSettingLogText reads as an unreadable
    // section. The lines that were read are still applied.
    if (!section.Unreadable.empty()) {
        verdicts.insert(verdicts.begin(), TSiteSettingVerdict{{}, false, section.Unreadable});
    }
    return verdicts;
}

std::string SiteSettingLogText(std::string_view fileName, std::string_view moduleFileName,
                               const TSiteSettingVerdict& verdict) {
    const TSiteSetting& setting = verdict.Setting;
    // Only the file-name parts of both paths appear in the log.
    std::string text = ExtractFileName(fileName) + " [" + ExtractFileName(moduleFileName) + "]";
    if (setting.Name.empty()) {
        return OneLine(text + " cannot be read: " + verdict.Reason);
    }
    text += " line " + std::to_string(setting.Line);
    const std::string line = LoggedLine(setting);
    if (verdict.Taken) {
        return OneLine(text + " taken: " + line);
    }
    return OneLine(text + " refused, the stored value stays: " + line + " (" + verdict.Reason +
                   ")");
}

}  // namespace zivovaduv
