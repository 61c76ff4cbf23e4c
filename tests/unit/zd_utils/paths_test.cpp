/*
 * Tests the path helpers: splitting names at the last slash and dot, choosing the data folder from
 * XDG_DATA_HOME or HOME, resolving where a data file goes, naming the executable and loaded
 * modules, the private temp folder, safe file names, and writing and reading whole files.
 * ResolveDataFilePath keeps a given folder only where the file can be used there and otherwise
 * falls back to the data folder, creating it.
 */
#include "exception/base/utils/paths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_home.h"

namespace zivovaduv {
namespace {

// A dot counts as an extension only after the last slash, so "/opt/a.b/prog" has none; the file
// name keeps its extension, and ChangeFileExt appends when there is none.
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
    // An absolute value is used as given, with "ZivovaDuv/" appended.
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(ZivovaDuvDataFolder(), "/srv/data/ZivovaDuv/");
    // A relative value is not a valid XDG folder and is ignored.
    setenv("XDG_DATA_HOME", "relative", 1);
    // With the relative value ignored, HOME gives ".local/share/ZivovaDuv/".
    setenv("HOME", "/home/clerk", 1);
    EXPECT_EQ(ZivovaDuvDataFolder(), "/home/clerk/.local/share/ZivovaDuv/");
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(ResolveDataFilePath, UsesTheGivenFolderThenTheDataFolder) {
    ScratchHome home;
    const std::string inPlace = home.Folder() + "/report.zdl";
    // A full path in a usable folder is returned unchanged.
    EXPECT_EQ(ResolveDataFilePath(inPlace), inPlace);

    // A bare name goes into the data folder, and resolving creates that folder.
    EXPECT_EQ(ResolveDataFilePath("ZivovaDuv.ini"), home.DataFolder() + "ZivovaDuv.ini");
    EXPECT_TRUE(DirectoryExists(home.DataFolder()));

    // When the given folder does not exist only the file name is kept, moved into the data folder.
    EXPECT_EQ(ResolveDataFilePath(home.Folder() + "/missing/x.zdl"), home.DataFolder() + "x.zdl");
}

TEST(ResolveDataFilePath, ReadOnlyNeedsAnExistingFile) {
    ScratchHome home;
    // With read-only set and no such file, the result points nowhere inside the scratch folder.
    EXPECT_EQ(ResolveDataFilePath("absent.ini", true).find(home.Folder()), std::string::npos);
    std::filesystem::create_directories(home.DataFolder());
    std::ofstream(home.DataFolder() + "present.ini") << "x";
    EXPECT_EQ(ResolveDataFilePath("present.ini", true), home.DataFolder() + "present.ini");
    // A folder carrying the file's name does not count as an existing file for a read-only lookup.
    std::filesystem::create_directories(home.Folder() + "/sub/folder.ini");
    EXPECT_NE(ResolveDataFilePath(home.Folder() + "/sub/folder.ini", true),
              home.Folder() + "/sub/folder.ini");
}

TEST(ResolveDataFilePath, SkipsAPlaceWhereTheFileCannotBeOpened) {
    ScratchHome home;
    // A folder standing where the file should be: the name cannot be opened as a file.
    const std::string blocked = home.Folder() + "/app.log";
    std::filesystem::create_directories(blocked);
    EXPECT_EQ(ResolveDataFilePath(blocked), home.DataFolder() + "app.log");
}

TEST(ModuleNames, TheLibraryRunsInsideTheExecutable) {
    const std::string exe = GetExecutableFileName();
    EXPECT_EQ(ExtractFileName(exe), "test_zd_utils");
    // The running module is the executable itself, since the library is built into it.
    EXPECT_EQ(GetRunningModuleFileName(), exe);
    // RTLD_NOLOAD only returns a handle for a library already loaded; the address of getpid then
    // names libc by its full path.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    const std::string libcName = GetLongModuleFileName(dlsym(libc, "getpid"));
    dlclose(libc);
    EXPECT_EQ(ExtractFileName(libcName).rfind("libc", 0), 0u) << libcName;
    EXPECT_EQ(libcName.front(), '/');
}

TEST(GetTempFolder, IsPrivateToTheProcessAndStable) {
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetTempFolder(), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FileNameSafe, ReplacesCharactersFileNamesMayNotHold) {
    // Each of the nine characters is replaced by one underscore, so the length stays the same.
    EXPECT_EQ(FileNameSafe("PC\"*/:<>?\\|1"), "PC_________1");
    EXPECT_EQ(FileNameSafe("caixa-01.local"), "caixa-01.local");
    // The computer name is kept to at most 15 characters.
    EXPECT_LE(GetComputerName().size(), 15u);
}

// The log copy and the last web page are written whole, their folder made first; a file that
// cannot be written or read is told, never half taken.
TEST(WholeFiles, WrittenWithTheirFolderAndReadBack) {
    const std::string root = ::testing::TempDir() + "whole_files";
    std::filesystem::remove_all(root);
    const std::string file = root + "/a/b/page.html";
    // Line ends, a length of 70000 and an embedded NUL must all come back byte for byte.
    const std::string text = std::string("linha\r\n") + std::string(70000, 'x') + '\0' + "fim";
    ASSERT_TRUE(WriteTextFile(file, text));
    EXPECT_EQ(ReadWholeFile(file), text);
    // A shorter rewrite replaces the file rather than leaving the old tail.
    ASSERT_TRUE(WriteTextFile(file, "curta"));
    EXPECT_EQ(ReadWholeFile(file), "curta");
    // A folder that cannot be made makes the write return false.
    EXPECT_FALSE(WriteTextFile("/proc/no_such_folder/page.html", "x"));
    EXPECT_EQ(ReadWholeFile(root + "/missing.txt"), std::nullopt);
    // A folder is not a readable file and gives no value.
    EXPECT_EQ(ReadWholeFile(root), std::nullopt);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zivovaduv
