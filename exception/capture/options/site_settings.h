#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "exception/capture/options/module_options.h"

// The options a site sets for a program (where reports go, how they are shown, where the log
// is), by name. The build writes them into the program's stored options from a settings
// file; at run time the library's "ZivovaDuv.ini" sets them over the stored ones, so that a
// site changes them without a new build.
namespace zivovaduv {

// The value of a setting by its name, empty when it is not set.
using TSiteSettingLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Sets each option Lookup has a value for. A number or flag that does not read as one is left
// as it was, so that a typing error cannot turn sending or the dialog off.
void ApplySiteSettings(TZivovaDuvModuleOptions& options, const TSiteSettingLookup& lookup);

// Applies the settings of the section named after the module's file name (for example
// "[velkoran]") of the settings file FileName; a bare name lives in the library's data folder.
void ApplySiteSettingsFile(TZivovaDuvModuleOptions& options, std::string_view fileName,
                           std::string_view moduleFileName);

// The library's own settings file.
inline constexpr std::string_view kZivovaDuvIniFile = "ZivovaDuv.ini";

}  // namespace zivovaduv
