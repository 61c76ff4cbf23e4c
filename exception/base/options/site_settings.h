#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exception/base/options/module_options.h"

// The options a site sets for a program without a new build, by the names of the options
// object: every option but those a module fixes itself (its file name, Reserved3), the
// customised texts as "CustomizedText<N>" (N from 0 to 157), and the exception filters as
// "ExceptionsFilter<N>" lines ("Active|Class|HandlerType|DialogType|ActionType|TerminateType|
// Message"), which together replace the stored filters. The build writes them into the
// program's stored options from a settings file; at run time the library's "ZivovaDuv.ini"
// sets them over the stored ones.
namespace zivovaduv {

// One "Name=Value" line of a settings section; Line is its number in the file (0 when it
// comes from no file). A line without "=" has no value.
struct TSiteSetting {
    std::size_t Line = 0;
    std::string Name;
    std::optional<std::string> Value;
};

// What became of a setting: taken, or refused with the reason (an unknown name, a number
// that does not read as one or lies outside its option's range). A refused setting leaves the
// option as it was, so that a typing error cannot turn sending or the dialog off.
struct TSiteSettingVerdict {
    TSiteSetting Setting;
    bool Taken = false;
    std::string Reason;
};

// Sets the options from Settings in their order; a later line of one name wins.
std::vector<TSiteSettingVerdict> ApplySiteSettings(TZivovaDuvModuleOptions& options,
                                                   const std::vector<TSiteSetting>& settings);

// Applies the section named after the module's file name (for example "[velkoran]") of the
// settings file FileName; a bare name lives in the library's data folder. When lines may have
// been lost (an unreadable file, text before any section), the first verdict says so.
std::vector<TSiteSettingVerdict> ApplySiteSettingsFile(TZivovaDuvModuleOptions& options,
                                                       std::string_view fileName,
                                                       std::string_view moduleFileName);

// A verdict as one line of the library's log, for example "ZivovaDuv.ini [velkoran] line 4
// refused, the stored value stays: DialogType=9 (not a number from 0 to 3)". The values of
// logins and passwords are not written out. A verdict without a setting's name says why the
// section could not be read: "ZivovaDuv.ini [velkoran] cannot be read: Permission denied".
// A carriage return of the file never starts a line of the log.
std::string SiteSettingLogText(std::string_view fileName, std::string_view moduleFileName,
                               const TSiteSettingVerdict& verdict);

// The library's own settings file.
inline constexpr std::string_view kZivovaDuvIniFile = "ZivovaDuv.ini";

}  // namespace zivovaduv
