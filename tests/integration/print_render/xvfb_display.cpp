/*
 * Starts a private Xvfb process, learns the display number it chose through a pipe, and stops the
 * process when the object is destroyed. If the pipe or the spawn fails, the name stays empty and
 * the pid stays -1.
 */
#include "tests/integration/print_render/xvfb_display.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace velkoran::testing {

XvfbDisplay::XvfbDisplay() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return;
    }
    // Xvfb picks a free display and writes its number to this descriptor.
    const std::string fd = std::to_string(pipeFds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                     "0",    "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's copy of the read end is closed. The write end stays open in Xvfb so it can
    // report its number there.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so if Xvfb exits without writing, read sees end of file
    // instead of waiting.
    close(pipeFds[1]);
    if (error != 0) {
        pid_ = -1;
        close(pipeFds[0]);
        return;
    }
    std::string number;
    pollfd reader{pipeFds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, end of file, or ten seconds pass with no data. For
    // example, "1\n" yields ":1".
    while (poll(&reader, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipeFds[0]);
    if (!number.empty()) {
        name_ = QStringLiteral(":") + QString::fromStdString(number);
    }
}

XvfbDisplay::~XvfbDisplay() {
    // Only a started server is signalled, and waitpid reaps it so no zombie is left behind.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace velkoran::testing
