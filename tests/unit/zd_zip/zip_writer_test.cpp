/*
 * Tests TZipWriter by writing archives from files made in a per-test folder and reading them back
 * with outside tools. A Python script lists each entry as hex name, method, encrypted flag, date,
 * size and MD5, or 'refused'. unzip -t tests the archive, and a second script shows the encryption
 * headers. Each test makes a writer, adds files with AddFile and lets Close or the destructor
 * finish the archive before the tools read it. Checks cover passwords, replacing an old archive,
 * refused inputs, repeated names, date clamping, the 16-bit entry count, a failed open and a write
 * that fails partway.
 */
#include "exception/report/zip/zip_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "exception/base/crypto/md5.h"
#include "tests/unit/zd_crypto/hex.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

struct CommandResult {
    int status;
    std::string output;
};

// Runs the command through the shell with stderr merged into stdout, collects all output and
// returns pclose's status, which is zero only when the command exits with 0.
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

// Single quotes keep spaces and '@' in paths and passwords from being split or read by the shell.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// One line per entry as Python's zipfile reads it (see list_zip.py).
std::string ListZip(const fs::path& archive, const std::string& password = "") {
    const std::string script = VELKORAN_SOURCE_DIR "/tests/unit/zd_zip/list_zip.py";
    const CommandResult result = RunCommand("python3 " + script + " " + Quote(archive) +
                                            (password.empty() ? "" : " " + Quote(password)));
    // A failing script is reported here, but its output is still returned so that the caller's
    // comparison shows it.
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

int UnzipTest(const fs::path& archive, const std::string& password) {
    // Only the exit status is used; a nonzero status means unzip found an entry it could not test.
    return RunCommand("unzip -t -P " + Quote(password) + " " + Quote(archive)).status;
}

class TZipWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the process id and the test's name, so different tests and
        // parallel processes do not share one.
        FFolder = fs::temp_directory_path() /
                  ("zd_zip_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left from an earlier run before recreating the folder.
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    // Writes a file dated in local time, by default 2021-03-04 05:06:08 (DOS time keeps even
    // seconds).
    fs::path MakeFile(const std::string& name, const std::string& content,
                      const std::string& date = "2021-03-04 05:06:08") {
        const fs::path path = FFolder / name;
        // Binary mode keeps CR LF and bytes above 127 unchanged in the file.
        std::ofstream(path, std::ios::binary) << content;
        std::tm local{};
        std::sscanf(date.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon,
                    &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec);
        // sscanf gives the calendar year and a month counted from 1; tm wants years since 1900 and
        // months from 0, e.g. 2021 becomes 121 and month 3 becomes 2.
        local.tm_year -= 1900;
        local.tm_mon -= 1;
        // -1 lets mktime decide on daylight saving for the given local time.
        local.tm_isdst = -1;
        // Access and modification times are both set to the same instant; the entry's date comes
        // from the file's time.
        const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }

    // Builds the expected listing line: the name in hex, method 8, the encrypted flag, the stored
    // date, the size and the MD5 of the content.
    static std::string Line(const std::string& name, bool encrypted, const std::string& content,
                            const std::string& date = "2021-03-04 05:06:08") {
        const std::string digest = testing::Hex(MD5Digest(content.data(), content.size()));
        return testing::Hex(name) + " 8 " + (encrypted ? "1" : "0") + " " + date + " " +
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
    // 20000 repeated 'x' compress far below their size while random bytes hardly compress, which
    // the size check at the end relies on.
    const std::string text = std::string(20000, 'x') + "Relatorio de excecao\r\n";
    const std::string binary = RandomBytes(100000);
    // The name holds a lone byte above 127, which is not valid UTF-8, and must still be stored as
    // given.
    const std::string accented = "relat\xF3rio.txt";
    // The loop runs once without a password and once with one holding a space and '@'.
    for (const std::string password : {"", "s3nh@ secreta"}) {
        const fs::path archive = FFolder / "report.zip";
        {
            // The writer's scope ends before the archive is read, so its destructor finishes the
            // archive without a Close call.
            TZipWriter writer(archive, password);
            EXPECT_TRUE(writer.AddFile(MakeFile("a.txt", text), "ZivovaDuv.txt"));
            // An empty file must still become an entry, of size 0.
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
    // With the wrong password the script still reads the header fields but refuses the data, shown
    // as 'refused' in place of the digest.
    EXPECT_EQ(ListZip(archive, "errada"),
              testing::Hex(std::string("data.txt")) + " 8 1 2021-03-04 05:06:08 16 refused\n");
    EXPECT_NE(UnzipTest(archive, "errada"), 0);
    EXPECT_EQ(ListZip(archive, "certa"), Line("data.txt", true, content));
    const std::string raw = [&] {
        std::ifstream in(archive, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The plain content must appear nowhere in the file, so the data is enciphered and not only
    // flagged.
    EXPECT_EQ(raw.find(content), std::string::npos);
}

TEST_F(TZipWriterTest, ReplacesAnExistingArchive) {
    const fs::path archive = FFolder / "old.zip";
    const fs::path oldFile = MakeFile("old.txt", "from an earlier report");
    // zip first makes a real archive at the same path; the writer must replace it, so only the new
    // entry is listed.
    ASSERT_EQ(RunCommand("cd " + Quote(FFolder) + " && zip -9 -q old.zip old.txt").status, 0);
    {
        TZipWriter writer(archive, "");
        ASSERT_TRUE(writer.AddFile(MakeFile("new.txt", "new"), "new.txt"));
    }
    EXPECT_EQ(ListZip(archive), Line("new.txt", false, "new"));
}

// A name too long for the format is refused rather than cut.
TEST_F(TZipWriterTest, RefusesABadFileOrNameAndStaysUsable) {
    const fs::path archive = FFolder / "mixed.zip";
    // A folder passed as the file must be refused like a missing one.
    fs::create_directory(FFolder / "folder");
    {
        TZipWriter writer(archive, "pw");
        EXPECT_TRUE(writer.AddFile(MakeFile("one.txt", "first"), "first.txt"));
        EXPECT_FALSE(writer.AddFile((FFolder / "missing.txt").string(), "missing.txt"));
        EXPECT_FALSE(writer.AddFile((FFolder / "folder").string(), "folder"));
        // 65536 is one past the largest length the 16-bit name field can hold.
        EXPECT_FALSE(writer.AddFile(MakeFile("long.txt", "long"), std::string(65536, 'n')));
        EXPECT_TRUE(writer.AddFile(MakeFile("three.txt", "third"), "last.txt"));
        // Close still succeeds after three refusals, and the archive holds just the two accepted
        // entries.
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(ListZip(archive, "pw"),
              Line("first.txt", true, "first") + Line("last.txt", true, "third"));
    EXPECT_EQ(UnzipTest(archive, "pw"), 0);
}

TEST_F(TZipWriterTest, WritesBothEntriesOfARepeatedName) {
    const fs::path archive = FFolder / "twice.zip";
    {
        TZipWriter writer(archive, "");
        EXPECT_TRUE(writer.AddFile(MakeFile("one.txt", "first"), "same.txt"));
        EXPECT_TRUE(writer.AddFile(MakeFile("two.txt", "second"), "same.txt"));
    }
    EXPECT_EQ(ListZip(archive),
              Line("same.txt", false, "first") + Line("same.txt", false, "second"));
    const CommandResult unzip = RunCommand("unzip -t " + Quote(archive));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    // find and rfind differ only when unzip tested two entries of that name.
    EXPECT_NE(unzip.output.find("testing: same.txt"), unzip.output.rfind("testing: same.txt"))
        << unzip.output;
}

// Readers check the last byte of the decrypted header against the high byte of the CRC-32
// (against the time only when sizes follow the data, which they never do here). The fixtures
// have a CRC whose high byte differs from the time's, so only the CRC can match.
TEST_F(TZipWriterTest, EncryptionHeaderChecksTheCrcAndIsRandom) {
    const fs::path archive = FFolder / "check.zip";
    const std::string script = VELKORAN_SOURCE_DIR "/tests/unit/zd_zip/encryption_headers.py";
    {
        TZipWriter writer(archive, "senha");
        EXPECT_TRUE(writer.AddFile(MakeFile("a.txt", "same content"), "a.txt"));
        EXPECT_TRUE(writer.AddFile(MakeFile("b.txt", "same content"), "b.txt"));
    }
    const CommandResult result = RunCommand("python3 " + script + " " + Quote(archive) + " senha");
    ASSERT_EQ(result.status, 0) << result.output;
    std::istringstream lines(result.output);
    std::string name, crcHigh, checkByte, timeHigh, header, firstHeader;
    int entries = 0;
    // Each line of the script's output gives the name, the CRC's high byte, the decrypted check
    // byte, the time's high byte and the whole header.
    while (lines >> name >> crcHigh >> checkByte >> timeHigh >> header) {
        ++entries;
        EXPECT_EQ(checkByte, crcHigh) << name;
        EXPECT_NE(timeHigh, crcHigh) << name;
        // Against the previous header: two entries with the same content and password must still
        // get different random headers; the first compare is against an empty string.
        EXPECT_NE(header, firstHeader) << "the same header twice";
        firstHeader = header;
    }
    EXPECT_EQ(entries, 2) << result.output;
}

// The format has no dates outside 1980-2107; odd seconds round down.
TEST_F(TZipWriterTest, DatesEntriesWithinTheFormatsRange) {
    // Odd seconds lose one, dates before the range take its first instant and dates after it take
    // its last, which has even seconds.
    const struct {
        const char* Modified;
        const char* Stored;
    } kCases[] = {
        {"2021-03-04 05:06:09", "2021-03-04 05:06:08"},
        {"1979-12-31 23:59:59", "1980-01-01 00:00:00"},
        {"1970-01-01 12:00:00", "1980-01-01 00:00:00"},
        {"2107-12-31 23:59:58", "2107-12-31 23:59:58"},
        {"2150-06-01 10:00:00", "2107-12-31 23:59:58"},
    };
    const fs::path archive = FFolder / "dates.zip";
    std::string expected;
    {
        TZipWriter writer(archive, "");
        for (const auto& c : kCases) {
            // The first four characters are the year, so each case gets its own name.
            const std::string name = std::string(c.Modified).substr(0, 4) + ".txt";
            // The content is the date text itself, so sizes and digests differ between cases too.
            EXPECT_TRUE(writer.AddFile(MakeFile(name, c.Modified, c.Modified), name));
            expected += Line(name, false, c.Modified, c.Stored);
        }
    }
    EXPECT_EQ(ListZip(archive), expected);
}

// The end record counts entries in 16 bits; one more would make the archive unreadable.
TEST_F(TZipWriterTest, RefusesAnEntryPastTheFormatsCount) {
    const fs::path archive = FFolder / "many.zip";
    const fs::path empty = MakeFile("empty", "");
    {
        TZipWriter writer(archive, "");
        int added = 0;
        // 0xFFFF, that is 65535, is the most a 16-bit count holds; all of these must be accepted
        // and the next refused.
        for (int i = 0; i < 0xFFFF; ++i) {
            added += writer.AddFile(empty, "e") ? 1 : 0;
        }
        EXPECT_EQ(added, 0xFFFF);
        EXPECT_FALSE(writer.AddFile(empty, "e"));
        // Close still succeeds, so the refused entry left the archive intact and readable.
        EXPECT_TRUE(writer.Close());
    }
    const std::string listing = ListZip(archive);
    // The listing has exactly one line per entry.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 0xFFFF);
    EXPECT_EQ(UnzipTest(archive, ""), 0);
}

TEST_F(TZipWriterTest, WritesAnEmptyArchiveWhenNothingWasAdded) {
    const fs::path archive = FFolder / "empty.zip";
    {
        TZipWriter writer(archive, "");
        EXPECT_FALSE(writer.AddFile((FFolder / "missing.txt").string(), "missing.txt"));
    }
    // 22 bytes is the end of central directory record with no comment, so nothing but that record
    // was written.
    EXPECT_EQ(fs::file_size(archive), 22u);
    EXPECT_EQ(ListZip(archive), "");
}

TEST_F(TZipWriterTest, AnArchiveThatCannotBeOpenedFailsEveryCall) {
    // The parent folder does not exist, so the archive cannot be created.
    TZipWriter writer(FFolder / "no such folder" / "x.zip", "");
    EXPECT_FALSE(writer.AddFile(MakeFile("a.txt", "content"), "a.txt"));
    EXPECT_FALSE(writer.Close());
}

// Lowers the limit on the size of files this process writes; writing past it then fails with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    // Saves the current limit and the SIGXFSZ handler, ignores SIGXFSZ, then lowers only the soft
    // limit; keeping the hard limit lets the destructor raise it back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, FSaved.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // Restores the limit first and then the handler, undoing the constructor's steps.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }

  private:
    // The limits as they were before, put back by the destructor.
    rlimit FSaved{};
    // The SIGXFSZ handler that was in place before, put back by the destructor.
    void (*FSavedHandler)(int) = nullptr;
};

// The entry that could not be written leaves nothing behind: the next one takes its place, and
// the archive closes whole.
TEST_F(TZipWriterTest, AFailedWriteIsReportedAndLeavesNoPartOfTheEntry) {
    const fs::path archive = FFolder / "full.zip";
    const fs::path small = MakeFile("small.txt", "small");
    const fs::path large = MakeFile("large.bin", RandomBytes(20000));
    for (const std::string password : {"", "pw"}) {
        {
            TZipWriter writer(archive, password);
            // Declared after the writer, the limit is destroyed first, so it is lifted before the
            // writer's destructor runs.
            const FileSizeLimit limit(4096);
            EXPECT_TRUE(writer.AddFile(small, "before.txt"));
            // 20000 random bytes barely compress, so this entry crosses the 4096-byte limit and
            // its write fails.
            EXPECT_FALSE(writer.AddFile(large, "large.bin"));
            // The next entry must take the failed one's place in the file and still fit under the
            // limit.
            EXPECT_TRUE(writer.AddFile(small, "after.txt"));
            EXPECT_TRUE(writer.Close());
            // After Close, both AddFile and a second Close return false.
            EXPECT_FALSE(writer.AddFile(small, "closed.txt"));
            EXPECT_FALSE(writer.Close());
        }
        // The finished archive stays under the limit, so no part of the large entry is left in it.
        EXPECT_LT(fs::file_size(archive), 4096u);
        EXPECT_EQ(ListZip(archive, password), Line("before.txt", !password.empty(), "small") +
                                                  Line("after.txt", !password.empty(), "small"));
        EXPECT_EQ(UnzipTest(archive, password), 0);
    }
}

}  // namespace
}  // namespace zivovaduv
