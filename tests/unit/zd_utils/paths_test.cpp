#include "exception/capture/utils/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "scratch_home.h"

namespace zivovaduv {
namespace {

TEST(FileNameParts, SplitAtTheLastDelimiterAndDot) {
    const struct {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
        const char* changed;
    } cases[] = {
        {"/opt/app/velkoran", "/opt/app/", "velkoran", "", "/opt/app/velkoran.zdl"},
        {"/opt/app/velkoran.bin", "/opt/app/", "velkoran.bin", ".bin", "/opt/app/velkoran.zdl"},
        {"/opt/a.b/prog", "/opt/a.b/", "prog", "", "/opt/a.b/prog.zdl"},
        {"prog.log", "", "prog.log", ".log", "prog.zdl"},
        {"/", "/", "", "", "/.zdl"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, ".zdl"), c.changed) << c.name;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
}

TEST(ZivovaDuvDataFolder, FollowsXdgDataHomeThenHome) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string saved = savedData ? savedData : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(ZivovaDuvDataFolder(), "/srv/data/ZivovaDuv/");
    // A relative value is not a valid XDG folder and is ignored.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/clerk", 1);
    EXPECT_EQ(ZivovaDuvDataFolder(), "/home/clerk/.local/share/ZivovaDuv/");
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(ResolveDataFilePath, UsesTheGivenFolderThenTheDataFolder) {
    ScratchHome home;
    const std::string inPlace = home.Folder() + "/report.zdl";
    EXPECT_EQ(ResolveDataFilePath(inPlace), inPlace);

    EXPECT_EQ(ResolveDataFilePath("ZivovaDuv.ini"), home.DataFolder() + "ZivovaDuv.ini");
    EXPECT_TRUE(DirectoryExists(home.DataFolder()));

    EXPECT_EQ(ResolveDataFilePath(home.Folder() + "/missing/x.zdl"), home.DataFolder() + "x.zdl");
}

TEST(ResolveDataFilePath, ReadOnlyNeedsAnExistingFile) {
    ScratchHome home;
    EXPECT_EQ(ResolveDataFilePath("absent.ini", true).find(home.Folder()), std::string::npos);
    std::filesystem::create_directories(home.DataFolder());
    std::ofstream(home.DataFolder() + "present.ini") << "x";
    EXPECT_EQ(ResolveDataFilePath("present.ini", true), home.DataFolder() + "present.ini");
}

TEST(ResolveDataFilePath, SkipsAFolderThatCannotBeWritten) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    ScratchHome home;
    const std::string locked = home.Folder() + "/locked";
    std::filesystem::create_directories(locked);
    chmod(locked.c_str(), 0555);
    EXPECT_EQ(ResolveDataFilePath(locked + "/app.log"), home.DataFolder() + "app.log");
    chmod(locked.c_str(), 0755);
}

TEST(ModuleNames, TheLibraryRunsInsideTheExecutable) {
    const std::string exe = GetExecutableFileName();
    EXPECT_EQ(ExtractFileName(exe), "test_zd_utils");
    EXPECT_EQ(GetRunningModuleFileName(), exe);
    EXPECT_EQ(ExtractFileName(GetLongModuleFileName(reinterpret_cast<const void*>(&printf)))
                  .rfind("libc", 0),
              0u);
}

TEST(GetTempFolder, IsPrivateToTheProcessAndStable) {
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetTempFolder(), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FileNameSafe, ReplacesCharactersFileNamesMayNotHold) {
    EXPECT_EQ(FileNameSafe("PC\"*/:<>?\\|1"), "PC_________1");
    EXPECT_EQ(FileNameSafe("caixa-01.local"), "caixa-01.local");
    EXPECT_LE(GetComputerName().size(), 15u);
}

}  // namespace
}  // namespace zivovaduv
