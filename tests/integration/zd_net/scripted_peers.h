#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Loopback peers that follow a script written in the test: a TCP server for one connection
// and a UDP responder that answers each datagram as the test says.
namespace zivovaduv::test {

inline int BoundLoopbackSocket(int type, std::uint16_t& port) {
    const int handle = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return handle;
}

// The server's end of the one connection a script talks over.
// A peer that means to outwait its client waits this long: far beyond every deadline the tests
// set (a few seconds at most), and at no cost once the client hangs up (Pause, WaitClosed).
inline constexpr int kPeerWaitMs = 30000;
// A client that ends within this ended at a deadline of its own, not at its peer's, with
// seconds to spare on a loaded machine.
inline constexpr std::chrono::milliseconds kWithinTheDeadline(5000);

class ScriptedConnection {
  public:
    explicit ScriptedConnection(int handle) : handle_(handle) {}
    // False once the client is gone.
    bool Send(const std::string& text) {
        return send(handle_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // Waits Ms, or less when the client hangs up meanwhile (what it sent stays to be read): a
    // peer that outwaits the client by far costs nothing once the client gives up.
    void Pause(int ms) {
        pollfd entry{handle_, POLLRDHUP, 0};
        poll(&entry, 1, ms);
    }
    // The next line with its CR LF; empty when the client sent none within two seconds.
    std::string ReadLine() {
        for (;;) {
            const std::size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end + 1);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd entry{handle_, POLLIN, 0};
            char chunk[4096];
            if (poll(&entry, 1, 2000) <= 0) {
                return {};
            }
            const ssize_t count = recv(handle_, chunk, sizeof chunk, 0);
            if (count <= 0) {
                return {};
            }
            buffered_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Reads and drops what the client sends until it closes the connection; false when it has
    // not within TimeoutMs.
    bool WaitClosed(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd entry{handle_, POLLIN, 0};
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0) {
                return false;
            }
            char chunk[65536];
            if (recv(handle_, chunk, sizeof chunk, 0) <= 0) {
                return true;
            }
        }
    }

  private:
    int handle_;
    std::string buffered_;
};

// Accepts one connection within AcceptTimeoutMs and runs Script on it; the connection closes
// when the script ends.
class ScriptedTCPServer {
  public:
    explicit ScriptedTCPServer(std::function<void(ScriptedConnection&)> script,
                               int acceptTimeoutMs = 10000) {
        listener_ = BoundLoopbackSocket(SOCK_STREAM, port_);
        listen(listener_, 1);
        thread_ = std::thread([this, script = std::move(script), acceptTimeoutMs] {
            pollfd entry{listener_, POLLIN, 0};
            if (poll(&entry, 1, acceptTimeoutMs) <= 0) {
                return;
            }
            const int handle = accept(listener_, nullptr, nullptr);
            ScriptedConnection connection(handle);
            script(connection);
            close(handle);
        });
    }
    ~ScriptedTCPServer() {
        thread_.join();
        close(listener_);
    }
    std::uint16_t Port() const { return port_; }

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// A loopback listener that takes no connection: its backlog is full, so the system drops
// every further connection attempt and a connect to it never completes.
class FullBacklogListener {
  public:
    FullBacklogListener() {
        listener_ = BoundLoopbackSocket(SOCK_STREAM, port_);
        listen(listener_, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        // The fillers' handshakes finish before the test's own attempt.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~FullBacklogListener() {
        for (int filler : fillers_) {
            close(filler);
        }
        close(listener_);
    }
    std::uint16_t Port() const { return port_; }

  private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    std::uint16_t port_ = 0;
};

// Answers the N-th datagram (from 0) with what Answer gives for it; an empty answer sends
// nothing back.
class ScriptedUDPResponder {
  public:
    using TAnswer = std::function<std::string(const std::string& query, int index)>;

    explicit ScriptedUDPResponder(TAnswer answer) {
        handle_ = BoundLoopbackSocket(SOCK_DGRAM, port_);
        thread_ = std::thread([this, answer = std::move(answer)] {
            while (!stop_) {
                pollfd entry{handle_, POLLIN, 0};
                if (poll(&entry, 1, 20) <= 0) {
                    continue;
                }
                char buffer[1500];
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const ssize_t count = recvfrom(handle_, buffer, sizeof buffer, 0,
                                               reinterpret_cast<sockaddr*>(&from), &size);
                if (count < 0) {
                    continue;
                }
                const std::string query(buffer, static_cast<std::size_t>(count));
                const std::string reply = answer(query, queries_++);
                if (!reply.empty()) {
                    sendto(handle_, reply.data(), reply.size(), 0,
                           reinterpret_cast<sockaddr*>(&from), size);
                }
            }
        });
    }
    ~ScriptedUDPResponder() {
        stop_ = true;
        thread_.join();
        close(handle_);
    }
    std::uint16_t Port() const { return port_; }
    int Queries() const { return queries_; }

  private:
    int handle_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

}  // namespace zivovaduv::test
