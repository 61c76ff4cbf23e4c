#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace zivovaduv {
namespace {

// The probe ends itself with a restart after leaving its start folder; the new copy gets
// the same arguments, the old start folder and a process group of its own.
TEST(TerminateApplication, RestartStartsTheNewCopyBeforeTheOldOneEndsWithOne) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zd_restart_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ::setenv("RESTART_PROBE_FOLDER", folder.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const char* argv[] = {RESTART_PROBE, "one", "two words", "", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(
        ::posix_spawn(&pid, RESTART_PROBE, &actions, nullptr, const_cast<char**>(argv), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The new copy was started before the old one ended: it may still be on its way.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder / "restarted.txt"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream file(folder / "restarted.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], lines[1]);  // leads its own process group
    EXPECT_EQ(lines[2], folder.string());
    EXPECT_EQ(lines[3], "one");
    EXPECT_EQ(lines[4], "two words");
    EXPECT_EQ(lines[5], "");
    ::unsetenv("RESTART_PROBE_FOLDER");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zivovaduv
