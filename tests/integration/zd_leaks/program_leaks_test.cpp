// A program linked and started as the pharmacy's program, with leak catching on in its
// stored options, writes its leaks into the library's log when it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using velkoran::test::Occurrences;
using velkoran::test::ReadText;

struct TLeakyRun {
    int Status = -1;
    std::string Output;
    std::string Log;
};

// One run of the program, with Settings as its section of the library's INI file.
TLeakyRun RunLeakyProgram(const std::string& settings = {}) {
    const fs::path folder = fs::temp_directory_path() / ("zd_leaky_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data" / "ZivovaDuv");
    if (!settings.empty()) {
        std::ofstream(folder / "data" / "ZivovaDuv" / "ZivovaDuv.ini", std::ios::binary)
            << "[leaky_program]\r\n"
            << settings << "\r\n";
    }
    const std::string command =
        "env QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=" + (folder / "data").string() +
        " XDG_CONFIG_HOME=" + (folder / "config").string() + " timeout 60 " LEAKY_PROGRAM " > " +
        (folder / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    TLeakyRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Output = ReadText(folder / "out.txt");
    run.Log = ReadText(folder / "data" / "ZivovaDuv" / "leaky_program.zdl");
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
