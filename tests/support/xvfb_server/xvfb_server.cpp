#include "tests/support/xvfb_server/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "tests/support/stopped_child.h"

extern char** environ;

namespace velkoran::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A loaded machine may take seconds to start a server; one that has not named its display by
// then is not coming.
constexpr auto kStartTime = std::chrono::seconds(20);
constexpr auto kStopTime = std::chrono::seconds(5);
// The descriptor Xvfb writes its display number to.
constexpr int kNumberDescriptor = 3;

// The digits of the line on Descriptor, or empty when none came whole before Deadline or the
// writer closed its end first.
std::string ReadDisplayNumber(int descriptor, Clock::time_point deadline) {
    std::string line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd reader{descriptor, POLLIN, 0};
        const int ready = poll(&reader, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return {};
        }
        char c = 0;
        const ssize_t got = read(descriptor, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        if (c < '0' || c > '9') {
            return {};
        }
        line += c;
    }
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& extraOptions) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    // dup2 onto the same number would keep close-on-exec, so the server's end never sits there.
    if (ends[1] == kNumberDescriptor) {
        ends[1] = fcntl(kNumberDescriptor, F_DUPFD_CLOEXEC, kNumberDescriptor + 1);
        close(kNumberDescriptor);
    }
    std::vector<std::string> arguments = {
        "Xvfb",      "-displayfd", std::to_string(kNumberDescriptor),
        "-screen",   "0",          screen,
        "-nolisten", "tcp",        "-noreset"};
    arguments.insert(arguments.end(), extraOptions.begin(), extraOptions.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The server's messages go nowhere: nobody reads them while the test runs, and a full pipe
    // would stop the server mid-write.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kNumberDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (error != 0) {
        pid_ = -1;
        close(ends[0]);
        return;
    }
    const std::string number = ReadDisplayNumber(ends[0], Clock::now() + kStartTime);
    close(ends[0]);
    if (number.empty()) {
        Stop();
        return;
    }
    name_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    Stop();
}

void XvfbServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    StopChild(pid_, kStopTime);
    pid_ = -1;
}

}  // namespace velkoran::testing
