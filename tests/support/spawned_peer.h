#pragma once

#include <arpa/inet.h>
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

// A loopback port for both TCP and UDP, kept bound while the object lives: no other program is
// handed it meanwhile, while the server a test starts on it, which binds with SO_REUSEADDR as
// servers do, takes it over. Until then nothing answers there. Both sockets are bound with
// SO_REUSEADDR and the TCP one does not listen; the UDP one is connected to the discard port,
// so that it takes no datagram meant for the server.
class ReservedLoopbackPort {
  public:
    ReservedLoopbackPort() {
        for (int attempt = 0; attempt < 50 && port_ == 0; ++attempt) {
            Close();
            udp_ = Bound(SOCK_DGRAM, 0);
            sockaddr_in address{};
            socklen_t size = sizeof address;
            getsockname(udp_, reinterpret_cast<sockaddr*>(&address), &size);
            tcp_ = Bound(SOCK_STREAM, ntohs(address.sin_port));
            if (tcp_ >= 0) {
                sockaddr_in discard = Loopback(9);
                connect(udp_, reinterpret_cast<sockaddr*>(&discard), sizeof discard);
                port_ = ntohs(address.sin_port);
            }
        }
        if (port_ == 0) {
            Close();
            throw std::runtime_error("no free loopback port");
        }
    }
    ~ReservedLoopbackPort() { Close(); }
    ReservedLoopbackPort(const ReservedLoopbackPort&) = delete;
    ReservedLoopbackPort& operator=(const ReservedLoopbackPort&) = delete;

    std::uint16_t Port() const { return port_; }

  private:
    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    // A socket of Type bound to the loopback port (0: any), or -1.
    static int Bound(int type, std::uint16_t port) {
        const int handle = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        sockaddr_in address = Loopback(port);
        if (handle >= 0 &&
            (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
             bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
            close(handle);
            return -1;
        }
        return handle;
    }
    void Close() {
        for (int* handle : {&udp_, &tcp_}) {
            if (*handle >= 0) {
                close(*handle);
            }
            *handle = -1;
        }
    }

    int udp_ = -1;
    int tcp_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace velkoran::test
