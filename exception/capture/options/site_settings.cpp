/*
 * Applies a site's overrides of the module options, taken from a lookup of text by name, through a
 * table of named setters. ApplySiteSettings walks kSiteSettings in table order, asks the lookup
 * once per name and passes any value found to that entry's setter. Text settings are stored as
 * given. Number and flag settings are parsed first and dropped when they do not parse.
 * ApplySiteSettingsFile builds the lookup from one section of an ini file.
 */
#include "exception/capture/options/site_settings.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "exception/capture/utils/ini_file.h"
#include "exception/capture/utils/paths.h"
#include "exception/capture/utils/strings.h"

namespace zivovaduv {

namespace {

// Accepts Text only when all of it reads as a decimal integer that fits TNumber. For std::uint8_t,
// "300" and "-1" are out of range and "12x" leaves end at 'x', so each gives nothing. The value
// passes through long long, so text beyond that range fails too.
template <typename TNumber>
std::optional<TNumber> Number(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() ||
        value < static_cast<long long>(std::numeric_limits<TNumber>::min()) ||
        value > static_cast<long long>(std::numeric_limits<TNumber>::max())) {
        return std::nullopt;
    }
    return static_cast<TNumber>(value);
}

// Only exactly "1" or "0" count; "true", " 1" or an empty text give nothing, so the option keeps
// its value.
std::optional<bool> Flag(const std::string& text) {
    if (text == "1") {
        return true;
    }
    if (text == "0") {
        return false;
    }
    return std::nullopt;
}

using TApply = void (*)(TZivovaDuvModuleOptions&, const std::string&);

struct TSiteSetting {
    std::string_view Name;
    TApply Apply;
};

// Stringizes the option name as the lookup key and pastes it into the setter's name, so an entry's
// key is always its setter's name without "Set".
#define ZD_TEXT(Name)                                                                    \
    {                                                                                    \
#Name, [](TZivovaDuvModuleOptions & o, const std::string& v) { o.Set##Name(v); } \
    }
// Like ZD_TEXT, but the value reaches the setter only when Number<Type> accepts it.
#define ZD_NUMBER(Name, Type)                                   \
    {                                                           \
#Name, [](TZivovaDuvModuleOptions& o, const std::string& v) { \
         if (const auto n = Number<Type>(v)) {                    \
             o.Set##Name(*n);                                     \
         }                                                        \
     } \
    }

// The lambdas capture nothing, so they convert to the plain function pointer TApply and the table
// can be constexpr.
constexpr TSiteSetting kSiteSettings[] = {
    ZD_TEXT(EmailRecipients),
    ZD_TEXT(EmailSubject),
    ZD_NUMBER(EmailSendMode, std::uint8_t),
    ZD_TEXT(SMTPFrom),
    ZD_TEXT(SMTPHost),
    ZD_NUMBER(SMTPPort, std::uint16_t),
    ZD_NUMBER(WebSendMode, std::uint8_t),
    ZD_TEXT(WebURL),
    ZD_NUMBER(DialogType, std::uint8_t),
    ZD_TEXT(OutputPath),
    {"FreezeActivate",
     [](TZivovaDuvModuleOptions& o, const std::string& v) {
         if (const auto flag = Flag(v)) {
             o.SetFreezeActivate(*flag);
         }
     }},
    ZD_NUMBER(FreezeTimeout, std::int32_t),
};

#undef ZD_TEXT
#undef ZD_NUMBER

}  // namespace

void ApplySiteSettings(TZivovaDuvModuleOptions& options, const TSiteSettingLookup& lookup) {
    for (const TSiteSetting& setting : kSiteSettings) {
        if (const std::optional<std::string> value = lookup(setting.Name)) {
            setting.Apply(options, *value);
        }
    }
}

void ApplySiteSettingsFile(TZivovaDuvModuleOptions& options, std::string_view fileName,
                           std::string_view moduleFileName) {
    // The section is computed once and captured by reference; the lookup is used only during this
    // call, so the reference stays valid.
    const std::string section = ExtractFileName(moduleFileName);
    ApplySiteSettings(options, [&](std::string_view name) {
        return FindZivovaDuvIniString(fileName, section, name);
    });
}

}  // namespace zivovaduv
