#include "exception/report/zip/zip_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "exception/report/crypto/md5.h"
#include "tests/unit/zd_crypto/hex.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

struct CommandResult {
    int status;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        result.output.append(chunk, count);
    }
    result.status = pclose(pipe);
    return result;
}

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// One line per entry as Python's zipfile reads it (see list_zip.py).
std::string ListZip(const fs::path& archive, const std::string& password = "") {
    const std::string script = VELKORAN_SOURCE_DIR "/tests/unit/zd_zip/list_zip.py";
    const CommandResult result = RunCommand("python3 " + script + " " + Quote(archive) +
                                            (password.empty() ? "" : " " + Quote(password)));
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

int UnzipTest(const fs::path& archive, const std::string& password) {
    return RunCommand("unzip -t -P " + Quote(password) + " " + Quote(archive)).status;
}

class TZipWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() /
                  ("zd_zip_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    // Writes a file dated 2021-03-04 05:06:08 local time (DOS time keeps even seconds).
    fs::path MakeFile(const std::string& name, const std::string& content) {
        const fs::path path = FFolder / name;
        std::ofstream(path, std::ios::binary) << content;
        std::tm local{};
        local.tm_year = 121;
        local.tm_mon = 2;
        local.tm_mday = 4;
        local.tm_hour = 5;
        local.tm_min = 6;
        local.tm_sec = 8;
        local.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }

    static std::string Line(const std::string& name, bool encrypted, const std::string& content) {
        const std::string digest = testing::Hex(MD5Digest(content.data(), content.size()));
        return testing::Hex(name) + " 8 " + (encrypted ? "1" : "0") + " 2021-03-04 05:06:08 " +
               std::to_string(content.size()) + " " + digest + "\n";
    }

    fs::path FFolder;
};

std::string RandomBytes(std::size_t length) {
    std::mt19937 random(7);
    std::string bytes(length, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

TEST_F(TZipWriterTest, WritesArchivesThatStandardReadersAccept) {
    const std::string text = std::string(20000, 'x') + "Relatorio de excecao\r\n";
    const std::string binary = RandomBytes(100000);
    const std::string accented = "relat\xF3rio.txt";
    for (const std::string password : {"", "s3nh@ secreta"}) {
        const fs::path archive = FFolder / "report.zip";
        {
            TZipWriter writer(archive, password);
            EXPECT_TRUE(writer.AddFile(MakeFile("a.txt", text), "ZivovaDuv.txt"));
            EXPECT_TRUE(writer.AddFile(MakeFile("empty", ""), "empty.log"));
            EXPECT_TRUE(writer.AddFile(MakeFile("b.bin", binary), "screen/shot.bin"));
            EXPECT_TRUE(writer.AddFile(MakeFile("c.txt", "ok"), accented));
        }
        const bool encrypted = !password.empty();
        EXPECT_EQ(ListZip(archive, password),
                  Line("ZivovaDuv.txt", encrypted, text) + Line("empty.log", encrypted, "") +
                      Line("screen/shot.bin", encrypted, binary) + Line(accented, encrypted, "ok"))
            << "password \"" << password << '"';
        EXPECT_EQ(UnzipTest(archive, password), 0) << "password \"" << password << '"';
        // The text entry really is compressed.
        EXPECT_LT(fs::file_size(archive), 20000 + binary.size());
    }
}

TEST_F(TZipWriterTest, OnlyTheRightPasswordOpensAnEncryptedArchive) {
    const fs::path archive = FFolder / "locked.zip";
    const std::string content = "dados do cliente";
    {
        TZipWriter writer(archive, "certa");
        ASSERT_TRUE(writer.AddFile(MakeFile("data.txt", content), "data.txt"));
    }
    EXPECT_EQ(ListZip(archive, "errada"),
              testing::Hex(std::string("data.txt")) + " 8 1 2021-03-04 05:06:08 16 refused\n");
    EXPECT_NE(UnzipTest(archive, "errada"), 0);
    EXPECT_EQ(ListZip(archive, "certa"), Line("data.txt", true, content));
    const std::string raw = [&] {
        std::ifstream in(archive, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_EQ(raw.find(content), std::string::npos);
}

TEST_F(TZipWriterTest, ReplacesAnExistingArchive) {
    const fs::path archive = FFolder / "old.zip";
    const fs::path oldFile = MakeFile("old.txt", "from an earlier report");
    ASSERT_EQ(RunCommand("cd " + Quote(FFolder) + " && zip -9 -q old.zip old.txt").status, 0);
    {
        TZipWriter writer(archive, "");
        ASSERT_TRUE(writer.AddFile(MakeFile("new.txt", "new"), "new.txt"));
    }
    EXPECT_EQ(ListZip(archive), Line("new.txt", false, "new"));
}

// libzip keeps names unique: a second entry of the same name is refused and the first stays.
// A name too long for the format is refused rather than cut.
TEST_F(TZipWriterTest, RefusesABadFileOrDuplicateNameAndStaysUsable) {
    const fs::path archive = FFolder / "mixed.zip";
    fs::create_directory(FFolder / "folder");
    {
        TZipWriter writer(archive, "pw");
        EXPECT_TRUE(writer.AddFile(MakeFile("one.txt", "first"), "same.txt"));
        EXPECT_FALSE(writer.AddFile(MakeFile("two.txt", "second"), "same.txt"));
        EXPECT_FALSE(writer.AddFile((FFolder / "missing.txt").string(), "missing.txt"));
        EXPECT_FALSE(writer.AddFile((FFolder / "folder").string(), "folder"));
        EXPECT_FALSE(writer.AddFile(MakeFile("long.txt", "long"), std::string(65536, 'n')));
        EXPECT_TRUE(writer.AddFile(MakeFile("three.txt", "third"), "last.txt"));
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(ListZip(archive, "pw"),
              Line("same.txt", true, "first") + Line("last.txt", true, "third"));
    EXPECT_EQ(UnzipTest(archive, "pw"), 0);
}

TEST_F(TZipWriterTest, WritesAnEmptyArchiveWhenNothingWasAdded) {
    const fs::path archive = FFolder / "empty.zip";
    {
        TZipWriter writer(archive, "");
        EXPECT_FALSE(writer.AddFile((FFolder / "missing.txt").string(), "missing.txt"));
    }
    EXPECT_EQ(fs::file_size(archive), 22u);
    EXPECT_EQ(ListZip(archive), "");
}

// libzip writes everything when the archive is closed, so that is where a failure shows.
TEST_F(TZipWriterTest, ReportsAnArchiveThatCannotBeWritten) {
    const fs::path source = MakeFile("a.txt", "content");
    TZipWriter missingFolder(FFolder / "no such folder" / "x.zip", "");
    missingFolder.AddFile(source, "a.txt");
    EXPECT_FALSE(missingFolder.Close());

    const fs::path folder = FFolder / "gone";
    fs::create_directory(folder);
    TZipWriter folderRemoved(folder / "x.zip", "");
    EXPECT_TRUE(folderRemoved.AddFile(source, "a.txt"));
    fs::remove_all(folder);
    EXPECT_FALSE(folderRemoved.Close());
}

}  // namespace
}  // namespace zivovaduv
