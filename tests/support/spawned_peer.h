#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/stopped_child.h"

extern char** environ;

namespace velkoran::test {

// A peer program a test talks to on loopback (a mail or name server): started with its
// standard output and error on one pipe the test reads line by line, and stopped and reaped
// when the test ends.
class SpawnedPeer {
  public:
    explicit SpawnedPeer(const std::vector<std::string>& arguments) {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
        if (error != 0) {
            close(output_);
            throw std::runtime_error("cannot start " + arguments[0]);
        }
    }
    ~SpawnedPeer() {
        velkoran::testing::StopChild(pid_, std::chrono::seconds(2));
        close(output_);
    }
    SpawnedPeer(const SpawnedPeer&) = delete;
    SpawnedPeer& operator=(const SpawnedPeer&) = delete;

    // The next line of output without its line end; empty when none comes in time.
    std::string ReadLine(int timeoutMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd entry{output_, POLLIN, 0};
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0) {
                return {};
            }
            char chunk[512];
            const ssize_t count = read(output_, chunk, sizeof chunk);
            if (count <= 0) {
                return {};
            }
            buffered_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Reads lines until one holds Text; false when none does in time.
    bool WaitForLine(const std::string& text, int timeoutMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadLine(timeoutMs).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// A loopback port no one uses now for both TCP and UDP.
inline std::uint16_t FreeLoopbackPort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int udp = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(udp, reinterpret_cast<sockaddr*>(&address), &size);
        const int tcp = socket(AF_INET, SOCK_STREAM, 0);
        const bool free = bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(tcp);
        close(udp);
        if (free) {
            return ntohs(address.sin_port);
        }
    }
    throw std::runtime_error("no free loopback port");
}

}  // namespace velkoran::test
