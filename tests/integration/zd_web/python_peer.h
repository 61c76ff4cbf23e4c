#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/closed_port.h"

namespace zivovaduv {

// A python3 server of the tests, on a free loopback port that it prints first. Debian's
// interpreter is used: the peers' modules (pyftpdlib) are Debian packages.
class TPythonPeer {
  public:
    TPythonPeer(const std::string& script, const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        FPid = fork();
        if (FPid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> words{"/usr/bin/python3", "-u", script};
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(out[0]);
        FPort = static_cast<std::uint16_t>(std::atoi(line.c_str()));
    }
    ~TPythonPeer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    TPythonPeer(const TPythonPeer&) = delete;
    TPythonPeer& operator=(const TPythonPeer&) = delete;

    // 0 when the server did not start.
    std::uint16_t Port() const { return FPort; }

  private:
    pid_t FPid = -1;
    std::uint16_t FPort = 0;
};

using velkoran::testing::ClosedLoopbackPort;

// Waits, at most five seconds, until something accepts connections on the loopback port;
// for peers that print their port before they listen on it.
bool WaitForListener(std::uint16_t port);

}  // namespace zivovaduv
