/*
 * Checks how unsent report zips are kept: KeptZipName prefixes a millisecond timestamp,
 * IsKeptZipName recognises such names, PruneKeptZips trims them to the ten newest, KeepUnsentZip
 * moves a zip into the log folder, and MoveFileAcross moves between file systems. Each test works
 * in its own mkdtemp folder, removed in TearDown.
 */
#include "exception/report/send/kept_zips.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class KeptZips : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place and creates the folder, so each test gets a
        // new empty one.
        char pattern[] = "/tmp/zd_kept_XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(KeptZips, TheNameStartsWithTheMomentSoThatNameOrderIsAgeOrder) {
    setenv("TZ", "UTC", 1);
    tzset();
    // tm_mon counts from 0 and tm_year from 1900, so this is 5 December 2026 14:30:00 UTC; with 7
    // ms added the prefix reads 20261205-143000-007.
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 5;
    moment.tm_hour = 14;
    moment.tm_min = 30;
    const auto when =
        std::chrono::system_clock::from_time_t(timegm(&moment)) + std::chrono::milliseconds(7);
    EXPECT_EQ(KeptZipName("BugReport__PC1.zip", when), "20261205-143000-007_BugReport__PC1.zip");
    // 993 ms later is 14:30:01.000, and that name sorts after the first as a plain string.
    EXPECT_LT(KeptZipName("BugReport.zip", when),
              KeptZipName("BugReport.zip", when + std::chrono::milliseconds(993)));

    // A kept name needs the full date, time and milliseconds prefix followed by a BugReport zip
    // name; a .ZIP ending in capitals still counts.
    for (const auto& [name, kept] : std::vector<std::pair<std::string, bool>>{
             {"20261205-143000-007_BugReport.zip", true},
             {"20261205-143000-007_BugReport__PC1__20261205143000.ZIP", true},
             {"BugReport.zip", false},
             {"20261205-143000_BugReport.zip", false},
             {"20261205-143000-007_Holidays.zip", false},
             {"20261205-143000-007_BugReport.zip.txt", false},
         }) {
        EXPECT_EQ(IsKeptZipName(name), kept) << name;
    }
}

TEST_F(KeptZips, PruningKeepsTheTenNewestAndTouchesNoOtherFile) {
    const std::vector<std::string> others{"BugReport.zip", "holidays.zip", "velkoran.zdl"};
    for (const std::string& name : others) {
        std::ofstream(folder / name) << name;
    }
    for (int i = 0; i < 10; ++i) {
        // Ten names from 20261201-100010-000 to 20261201-100019-000; exactly ten must survive
        // pruning, giving 10 + 3 = 13 files.
        std::ofstream(folder / ("20261201-1000" + std::to_string(10 + i) + "-000_BugReport.zip"));
    }
    PruneKeptZips(folder);
    EXPECT_EQ(Names(folder).size(), 13u) << "ten kept zips are not too many";

    // With twelve kept zips the two oldest by name go, the 30 November one and
    // 20261201-100010-000, while the newer 2 December one stays.
    std::ofstream(folder / "20261130-235959-999_BugReport__PC1.zip");
    std::ofstream(folder / "20261202-080000-000_BugReport.zip");
    PruneKeptZips(folder);
    const std::set<std::string> left = Names(folder);
    EXPECT_EQ(left.size(), 13u);
    EXPECT_FALSE(left.contains("20261130-235959-999_BugReport__PC1.zip"));
    EXPECT_FALSE(left.contains("20261201-100010-000_BugReport.zip"));
    EXPECT_TRUE(left.contains("20261202-080000-000_BugReport.zip"));
    for (const std::string& name : others) {
        EXPECT_EQ(ReadFile(folder / name), name);
    }
}

TEST_F(KeptZips, KeepingMovesTheZipIntoTheFolderWithoutReplacingAnEarlierOne) {
    const fs::path logFolder = folder / "logs" / "new";
    std::vector<std::string> kept;
    // Keeping the same source name twice must give two distinct kept files, each with its own
    // content.
    for (const std::string content : {"first zip", "second zip"}) {
        std::ofstream(folder / "BugReport.zip") << content;
        kept.push_back(KeepUnsentZip(folder / "BugReport.zip", logFolder, "BugReport__PC1.zip"));
        ASSERT_FALSE(kept.back().empty());
        EXPECT_FALSE(fs::exists(folder / "BugReport.zip"));
        EXPECT_TRUE(IsKeptZipName(fs::path(kept.back()).filename().string()));
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_EQ(ReadFile(kept[0]), "first zip");
    EXPECT_EQ(ReadFile(kept[1]), "second zip");
    EXPECT_EQ(KeepUnsentZip(folder / "gone.zip", logFolder, "BugReport.zip"), "");
}

TEST_F(KeptZips, AMoveAcrossFileSystemsCopiesAndDeletes) {
    // When the temp folder and /dev/shm share a device a rename would succeed, so the copy path
    // couldn't be exercised and the test is skipped.
    struct stat here {};
    struct stat there {};
    if (stat("/dev/shm", &there) != 0 || stat(folder.c_str(), &here) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    }
    char pattern[] = "/dev/shm/zd_kept_XXXXXX";
    const fs::path other = mkdtemp(pattern);
    std::ofstream(other / "BugReport.zip") << "zip bytes";
    EXPECT_TRUE(MoveFileAcross(other / "BugReport.zip", folder / "kept.zip"));
    EXPECT_FALSE(fs::exists(other / "BugReport.zip"));
    EXPECT_EQ(ReadFile(folder / "kept.zip"), "zip bytes");

    // A target that cannot be written leaves the source where it was.
    std::ofstream(other / "BugReport.zip") << "zip bytes";
    // The absent target folder makes the copy fail, and the source must not be deleted.
    EXPECT_FALSE(MoveFileAcross(other / "BugReport.zip", folder / "missing" / "kept.zip"));
    EXPECT_TRUE(fs::exists(other / "BugReport.zip"));
    fs::remove_all(other);
}

}  // namespace
}  // namespace zivovaduv
