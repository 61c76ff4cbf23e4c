/*
 * Ends the process at once, optionally starting a new copy of the program first. The new copy runs
 * the same executable with the arguments from /proc/self/cmdline and the current environment. It
 * starts in the folder the program started in.
 */
#include "exception/report/window_utils/terminate_application.h"

#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exception/base/utils/paths.h"

extern char** environ;

namespace zivovaduv {

namespace {

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    return ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data())
                                                             : std::string();
}

// Taken while the program loads, before anything changes the current folder.
const std::string kStartFolder = CurrentFolder();

// /proc/self/cmdline holds the arguments separated by NUL bytes, with a final NUL: "app\0-x\0"
// gives {"app", "-x"}. A file that cannot be read gives an empty list, and then no restart.
std::vector<std::string> CommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return arguments;
}

}  // namespace

bool RestartApplication() {
    std::vector<std::string> arguments = CommandLine();
    if (arguments.empty()) {
        return false;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // When the start folder could not be read, the child keeps the parent's current folder.
    if (!kStartFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, kStartFolder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 puts the child in a new group of its own, apart from the parent's.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0;
}

void TerminateApplication(bool restart) {
    if (restart) {
        // The result is ignored: the process ends whether or not the copy started.
        RestartApplication();
    }
    // The process ends at once, without its exit handlers: its report files go with it.
    RemoveTempFolder();
    ::_exit(1);
}

}  // namespace zivovaduv
