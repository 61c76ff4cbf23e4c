/*
 * Builds the path of the user's settings file, where the User/Email entry is read (empty by
 * default) and written. The folder is made on every path lookup, reads included.
 */
#include "exception/report/sysinfo/user_settings.h"

#include "exception/base/utils/ini_file.h"
#include "exception/base/utils/paths.h"

namespace zivovaduv {

std::string UserSettingsFile() {
    const std::string folder = XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "ZivovaDuv";
    ForceDirectories(folder);
    return folder + "/ZivovaDuv.ini";
}

std::string ReadUserEmail() {
    return ReadZivovaDuvIniString(UserSettingsFile(), "User", "Email", "");
}

void WriteUserEmail(std::string_view email) {
    WriteZivovaDuvIniString(UserSettingsFile(), "User", "Email", email);
}

}  // namespace zivovaduv
