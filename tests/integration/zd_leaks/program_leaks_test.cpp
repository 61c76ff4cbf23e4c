// A program linked and started as the pharmacy's program, with leak catching on in its
// stored options, writes its leaks into the library's log when it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using velkoran::test::Occurrences;
using velkoran::test::ReadText;

TEST(ProgramLeaks, TheLeaksOfTheRunAreLoggedGroupedFoldedAndResolvedToTheirLines) {
    const fs::path folder = fs::temp_directory_path() / ("zd_leaky_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string command =
        "env QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=" + (folder / "data").string() +
        " XDG_CONFIG_HOME=" + (folder / "config").string() + " timeout 60 " LEAKY_PROGRAM " > " +
        (folder / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(folder / "out.txt");
    const std::string log = ReadText(folder / "data" / "ZivovaDuv" / "leaky_program.zdl");
    // One report for the whole run, and no other: the toolkit's and the library's own blocks
    // are no leaks of the program.
    EXPECT_EQ(Occurrences(log, "2.5 Type"), 1u) << log;
    EXPECT_NE(log.find("Type          : EMemoryLeak"), std::string::npos) << log;
    EXPECT_NE(log.find("Memory Leak: Total size=244 - Count=3."), std::string::npos) << log;
    // The two equal blocks are one leak counted twice; the order's buffer is in its size.
    EXPECT_NE(log.find("|+Memory Leak: Type=Data; Total size=128; Count=2"), std::string::npos)
        << log;
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\|\+Memory Leak: Type=[^;]*TLeakyOrder; Total size=116; Count=1)")))
        << log;
    // Each leak's stack stays whole under its header: the report has no stack of an
    // exception thread to head.
    EXPECT_EQ(log.find("Exception Thread:"), std::string::npos) << log;
    // Each leak's stack names the program's allocating routine and line.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\|leaky_program\.cpp *\|[^|]*\|[^|]*RememberItems[^|]*\|\d+\[\d+\])")))
        << log;
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\|leaky_program\.cpp *\|[^|]*\|[^|]*OpenOrder[^|]*\|\d+\[\d+\])")))
        << log;
    fs::remove_all(folder);
}

}  // namespace
