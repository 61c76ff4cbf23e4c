/*
 * Checks the INI helpers against a scratch data folder: a bare file name is placed in the data
 * folder, sections and keys match without regard to case, a write rewrites the whole file in place
 * with CRLF line ends, and the registry reader looks in the config home's ZivovaDuv folder. Each
 * test makes its own ScratchHome, so no file outlives its test.
 */
#include "exception/base/utils/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_home.h"

namespace zivovaduv {
namespace {

// Binary mode keeps the CRLF endings visible to the comparisons; a file that cannot be opened
// gives an empty string.
std::string Contents(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ZivovaDuvIni, BareNamesLiveInTheDataFolder) {
    ScratchHome home;
    EXPECT_TRUE(WriteZivovaDuvIniString("ZivovaDuv.ini", "User", "Email", "ana@farm.example"));
    EXPECT_EQ(Contents(home.DataFolder() + "ZivovaDuv.ini"),
              "[User]\r\nEmail=ana@farm.example\r\n");
    // Section and key are found whatever their case; a missing key or a missing file both give the
    // default.
    EXPECT_EQ(ReadZivovaDuvIniString("ZivovaDuv.ini", "user", "EMAIL", "none"), "ana@farm.example");
    EXPECT_EQ(ReadZivovaDuvIniString("ZivovaDuv.ini", "User", "Name", "none"), "none");
    EXPECT_EQ(ReadZivovaDuvIniString("Absent.ini", "User", "Email", "none"), "none");
}

TEST(ZivovaDuvIni, UpdatesInPlaceAndKeepsOtherLines) {
    ScratchHome home;
    const std::string file = home.Folder() + "/dialog.ini";
    std::ofstream(file, std::ios::binary) << "; kept\n[Main]\nLeft = 10\n\n[Columns]\nName=80\n";
    // The expected text shows the rules: an existing key takes the writer's spelling and loses the
    // spaces around "=", a new key goes after the section's last entry and before its blank line,
    // a new section is appended after a blank line, and every LF becomes CRLF.
    EXPECT_TRUE(WriteZivovaDuvIniString(file, "main", "left", "12"));
    EXPECT_TRUE(WriteZivovaDuvIniString(file, "Main", "Top", "5"));
    EXPECT_TRUE(WriteZivovaDuvIniString(file, "User", "Email", "x@y.z"));
    EXPECT_EQ(Contents(file),
              "; kept\r\n[Main]\r\nleft=12\r\nTop=5\r\n\r\n[Columns]\r\nName=80\r\n\r\n"
              "[User]\r\nEmail=x@y.z\r\n");
    EXPECT_EQ(ReadZivovaDuvIniString(file, "Columns", "Name", ""), "80");
}

TEST(ZivovaDuvIni, ValuesAreTrimmedAndUnquoted) {
    ScratchHome home;
    const std::string file = home.Folder() + "/q.ini";
    // C has an unmatched quote, so it is kept; D is split only at its first "=".
    std::ofstream(file) << "[S]\nA=  \"quoted value\"  \nB='x'\nC=\"half\nD=a=b\n";
    EXPECT_EQ(ReadZivovaDuvIniString(file, "S", "A", ""), "quoted value");
    EXPECT_EQ(ReadZivovaDuvIniString(file, "S", "B", ""), "x");
    EXPECT_EQ(ReadZivovaDuvIniString(file, "S", "C", ""), "\"half");
    EXPECT_EQ(ReadZivovaDuvIniString(file, "S", "D", ""), "a=b");
}

TEST(ReadRegistryString, ReadsTheRegistryFileUnderTheConfigHome) {
    ScratchHome home;
    // The registry file is read as <config home>/ZivovaDuv/Registry.ini, and its section name is
    // the whole key path.
    setenv("XDG_CONFIG_HOME", home.Folder().c_str(), 1);
    std::filesystem::create_directories(home.Folder() + "/ZivovaDuv");
    std::ofstream(home.Folder() + "/ZivovaDuv/Registry.ini")
        << "[HKEY_CURRENT_USER\\Software\\Velkoran]\nStation=03\n";
    EXPECT_EQ(ReadRegistryString("HKEY_CURRENT_USER\\Software\\Velkoran", "Station"), "03");
    EXPECT_EQ(ReadRegistryString("HKEY_CURRENT_USER\\Software\\Other", "Station"), "");
    // Unset again so later tests fall back to the home's ".config".
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace zivovaduv
