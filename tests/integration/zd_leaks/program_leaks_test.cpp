// A program linked and started as the pharmacy's program, with leak catching on in its
// stored options, writes its leaks into the library's log when it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/closed_port.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using velkoran::test::Occurrences;
using velkoran::test::ReadText;

struct TLeakyRun {
    int Status = -1;
    std::string Output;
    std::string Log;
    // The library's own log: the settings it took, its sends that failed, its own failures.
    std::string LibraryLog;
    // What the run left in its temporary folder.
    std::vector<std::string> LeftInTemp;
};

// One run of the program, with Settings as its section of the library's INI file.
TLeakyRun RunLeakyProgram(const std::string& settings = {}, const std::string& argument = {}) {
    const fs::path folder = fs::temp_directory_path() / ("zd_leaky_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data" / "ZivovaDuv");
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    if (!settings.empty()) {
        std::ofstream(folder / "data" / "ZivovaDuv" / "ZivovaDuv.ini", std::ios::binary)
            << "[leaky_program]\r\n"
            << settings << "\r\n";
    }
    const std::string command =
        "env QT_QPA_PLATFORM=offscreen TMPDIR=" + (folder / "tmp").string() +
        " XDG_RUNTIME_DIR=" + (folder / "runtime").string() +
        " XDG_DATA_HOME=" + (folder / "data").string() +
        " XDG_CONFIG_HOME=" + (folder / "config").string() + " timeout 60 " LEAKY_PROGRAM " " +
        argument + " > " + (folder / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    TLeakyRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Output = ReadText(folder / "out.txt");
    run.Log = ReadText(folder / "data" / "ZivovaDuv" / "leaky_program.zdl");
    run.LibraryLog = ReadText(folder / "data" / "ZivovaDuv" / "leaky_program.log");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "tmp")) {
        run.LeftInTemp.push_back(entry.path().filename().string());
    }
    fs::remove_all(folder);
    return run;
}

TEST(ProgramLeaks, TheLeaksOfTheRunAreLoggedGroupedFoldedAndResolvedToTheirLines) {
    const TLeakyRun run = RunLeakyProgram();
    EXPECT_EQ(run.Status, 0) << run.Output;
    const std::string& log = run.Log;
    // One report for the whole run, and no other: the toolkit's and the library's own blocks
    // are no leaks of the program.
    EXPECT_EQ(Occurrences(log, "2.5 Type"), 1u) << log;
    EXPECT_NE(log.find("Type          : EMemoryLeak"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(Memory Leak: Total size=\d+ - Count=5\.)")))
        << log;
    // The two equal blocks are one leak counted twice; the order's buffer is in its size.
    EXPECT_NE(log.find("|+Memory Leak: Type=Data; Total size=128; Count=2"), std::string::npos)
        << log;
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\|\+Memory Leak: Type=[^;]*TLeakyOrder; Total size=116; Count=1)")))
        << log;
    // The note, and apart from it the text the toolkit allocated for it, which the note held
    // when the program lost it.
    EXPECT_NE(log.find("|+Memory Leak: Type=Data; Total size=24; Count=1"), std::string::npos)
        << log;
    // Each leak's stack stays whole under its header: the report has no stack of an
    // exception thread to head.
    EXPECT_EQ(log.find("Exception Thread:"), std::string::npos) << log;
    // Each leak's stack names the program's allocating routine and line.
    for (const char* routine : {"RememberItems", "OpenOrder", "NoteCustomer", "WriteNote"}) {
        EXPECT_TRUE(std::regex_search(
            log, std::regex(std::string(R"(\|leaky_program\.cpp *\|[^|]*\|[^|]*)") + routine +
                            R"([^|]*\|\d+\[\d+\])")))
            << routine << "\n"
            << log;
    }
}

// The leaks' report is made after every static object is gone and every exit handler ran,
// also those of a report made earlier in the run: sent by mail (to a server that is not
// there), it still makes its files in a temporary folder, tries the server as the earlier
// report did, and leaves nothing behind.
TEST(ProgramLeaks, TheLeaksReportSentAtTheVeryEndLeavesNothingBehind) {
    const TLeakyRun run = RunLeakyProgram(
        "EmailSendMode=2\r\nEmailRecipients=suporte@velkoran.local\r\nSMTPHost=127.0.0.1\r\n"
        "SMTPPort=" +
            std::to_string(velkoran::testing::ClosedLoopbackPort()),
        "report");
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(Occurrences(run.Log, "2.5 Type"), 2u) << run.Log;
    EXPECT_NE(run.Log.find("EMemoryLeak"), std::string::npos) << run.Log;
    EXPECT_EQ(Occurrences(run.LibraryLog, "Connection refused"), 2u) << run.LibraryLog;
    EXPECT_EQ(run.LibraryLog.find("Critical error"), std::string::npos) << run.LibraryLog;
    EXPECT_TRUE(run.LeftInTemp.empty()) << run.LeftInTemp.front();
}

// The site switches leak catching off, or on with other bits than the build stored.
TEST(ProgramLeaks, TheLibrarysIniSwitchesLeakCatchingOffAndOn) {
    const struct {
        const char* Settings;
        bool Reported;
    } cases[] = {
        {"LeakOptions=0", false},
        // Caught, but equal leaks not grouped and owned blocks not folded.
        {"LeakOptions=1", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Settings);
        const TLeakyRun run = RunLeakyProgram(test.Settings);
        EXPECT_EQ(run.Status, 0) << run.Output;
        EXPECT_EQ(run.Log.find("EMemoryLeak") != std::string::npos, test.Reported) << run.Log;
        if (test.Reported) {
            EXPECT_EQ(Occurrences(run.Log, "|+Memory Leak: Type=Data; Total size=64; Count=1"), 2u)
                << run.Log;
        }
    }
}

}  // namespace
