#include "exception/report/sysinfo/user_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "exception/base/utils/ini_file.h"

namespace zivovaduv {
namespace {

// The dialogs' settings and the library's registry values read one folder: a relative
// XDG_CONFIG_HOME is no XDG folder, so both fall back to the home's ".config".
TEST(UserSettingsFile, ReadsTheConfigFolderAsTheRegistryValuesDo) {
    char pattern[] = "/tmp/zd-user-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const char* savedHome = std::getenv("HOME");
    const std::string saved = savedHome ? savedHome : "";
    setenv("HOME", home.c_str(), 1);
    const struct {
        const char* configHome;
        std::string folder;
    } cases[] = {
        {"relative", home + "/.config/ZivovaDuv/"},
        {"", home + "/.config/ZivovaDuv/"},
        {pattern, home + "/ZivovaDuv/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configHome);
        setenv("XDG_CONFIG_HOME", c.configHome, 1);
        EXPECT_EQ(UserSettingsFile(), c.folder + "ZivovaDuv.ini");
        std::filesystem::create_directories(c.folder);
        WriteZivovaDuvIniString(c.folder + "Registry.ini", "Software\\ZivovaDuv", "Probe", "1");
        EXPECT_EQ(ReadRegistryString("Software\\ZivovaDuv", "Probe"), "1");
        std::filesystem::remove(c.folder + "Registry.ini");
    }
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", saved.c_str(), 1);
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace zivovaduv
