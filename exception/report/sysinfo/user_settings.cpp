#include "exception/report/sysinfo/user_settings.h"

#include <cstdlib>

#include "exception/capture/utils/ini_file.h"
#include "exception/capture/utils/paths.h"

namespace zivovaduv {

std::string UserSettingsFile() {
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr) {
        folder = std::string(home) + "/.config";
    }
    folder = IncludeTrailingPathDelimiter(folder) + "ZivovaDuv";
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
