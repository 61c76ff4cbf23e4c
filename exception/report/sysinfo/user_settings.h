#pragma once

#include <string>
#include <string_view>

// The library's settings of the user at this computer: the dialogs' "ZivovaDuv.ini" in
// "$XDG_CONFIG_HOME/ZivovaDuv" ("~/.config" when unset), which holds where the detailed
// dialog stands, its list columns and the last e-mail address the user gave.
namespace zivovaduv {

// The file's full name; its folder is made when missing.
std::string UserSettingsFile();

// The e-mail address the error-report dialog remembers and every report names as the
// user's ("3.3 Email").
std::string ReadUserEmail();
void WriteUserEmail(std::string_view email);

}  // namespace zivovaduv
