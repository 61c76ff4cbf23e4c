#include "exception/report/net/client_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zivovaduv {

namespace {

constexpr std::size_t kSendChunk = 1024;
// A reply is taken as finished when nothing more arrives for this long.
constexpr int kSilenceMs = 1000;

std::string Quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

// Waits for a connect that a signal interrupted, or that is still under way, to finish.
int FinishInterruptedConnect(int handle) {
    pollfd entry{handle, POLLOUT, 0};
    while (poll(&entry, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return errno;
    }
    return error;
}

}  // namespace

TZivovaDuvClientSocket::TZivovaDuvClientSocket(std::string host, std::uint16_t port, bool stream,
                                               std::uint32_t timeoutMs)
    : host_(std::move(host)), port_(port), stream_(stream), timeoutMs_(timeoutMs) {
    address_.sin_family = AF_INET;
}

TZivovaDuvClientSocket::~TZivovaDuvClientSocket() {
    if (handle_ >= 0) {
        close(handle_);
    }
}

void TZivovaDuvClientSocket::Connect() {
    if (connected_) {
        return;
    }
    const int handle = socket(AF_INET, (stream_ ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        RaiseError("Invalid socket: " + Quoted(std::strerror(errno)) + ".");
    }
    address_ = {};
    address_.sin_family = AF_INET;
    address_.sin_port = htons(port_);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = stream_ ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host_.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || found == nullptr) {
        // Connecting to 0.0.0.0 would reach this very machine on Linux, so a name that
        // does not resolve fails here instead.
        close(handle);
        RaiseError("Connection error: " + Quoted(gai_strerror(lookup)));
    }
    address_.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);

    int error = 0;
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
        error = errno == EINTR || errno == EINPROGRESS ? FinishInterruptedConnect(handle) : errno;
    }
    if (error != 0) {
        close(handle);
        RaiseError("Connection error: " + Quoted(std::strerror(error)));
    }
    handle_ = handle;
    connected_ = true;
    peerGone_ = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address_.sin_addr);
    socketLog_ = "Connected to " + std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                 std::to_string(bytes[2]) + "." + std::to_string(bytes[3]) + " port " +
                 std::to_string(port_) + "\r\n";
}

void TZivovaDuvClientSocket::Disconnect() {
    const int handle = handle_;
    handle_ = -1;
    connected_ = false;
    peerGone_ = false;
    address_ = {};
    address_.sin_family = AF_INET;
    if (handle >= 0 && close(handle) != 0) {
        std::string message =
            ErrorMessageWithLog("Cannot close the socket: " + Quoted(std::strerror(errno)));
        socketLog_.clear();
        Fail(std::move(message));
    }
    socketLog_.clear();
}

std::ptrdiff_t TZivovaDuvClientSocket::SendBuffer(const void* buffer, std::size_t length) {
    if (!connected_) {
        return 0;
    }
    for (;;) {
        const ssize_t sent = send(handle_, buffer, length, MSG_NOSIGNAL);
        if (sent >= 0) {
            return sent;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return -1;
        }
        if (errno != EINTR) {
            RaiseTransferError("send", errno);
        }
    }
}

std::size_t TZivovaDuvClientSocket::SendString(std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const std::size_t chunk = std::min(kSendChunk, text.size() - sent);
        std::size_t done = 0;
        while (done < chunk) {
            const std::ptrdiff_t count = SendBuffer(text.data() + sent + done, chunk - done);
            if (count <= 0) {
                break;
            }
            done += static_cast<std::size_t>(count);
        }
        sent += done;
        if (OnProgress) {
            OnProgress(*this, sent + 1, text.size());
        }
        if (done < chunk) {
            break;
        }
    }
    return sent;
}

std::ptrdiff_t TZivovaDuvClientSocket::Receive(void* buffer, std::ptrdiff_t length) {
    if (!connected_) {
        return 0;
    }
    if (length == -1) {
        int waiting = 0;
        return ioctl(handle_, FIONREAD, &waiting) == 0 ? waiting : 0;
    }
    for (;;) {
        const ssize_t received = recv(handle_, buffer, static_cast<std::size_t>(length), 0);
        if (received >= 0) {
            return received;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return -1;
        }
        if (errno != EINTR) {
            RaiseTransferError("recv", errno);
        }
    }
}

bool TZivovaDuvClientSocket::WaitReadable(int timeoutMs) {
    if (!connected_ || peerGone_) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd entry{handle_, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        const int ready = poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready > 0) {
            break;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
    if (Receive(nullptr, -1) > 0) {
        return true;
    }
    // Readable with nothing to read: the stream reached its end, or a datagram peer
    // refused; take the pending error so that it does not show up later.
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &size);
    peerGone_ = true;
    return false;
}

void TZivovaDuvClientSocket::ReadAvailable(std::string& text) {
    text.clear();
    for (;;) {
        const std::ptrdiff_t waiting = Receive(nullptr, -1);
        if (waiting <= 0) {
            return;
        }
        std::string chunk(static_cast<std::size_t>(waiting), '\0');
        const std::ptrdiff_t received = Receive(chunk.data(), waiting);
        if (received <= 0) {
            return;
        }
        chunk.resize(static_cast<std::size_t>(received));
        text += chunk;
        AppendLog(chunk);
        if (ReplyComplete(text) || !WaitReadable(kSilenceMs)) {
            return;
        }
    }
}

void TZivovaDuvClientSocket::ReadWithTimeout(std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        ReadAvailable(text);
        if (!text.empty() || peerGone_ || !connected_) {
            return;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        if (elapsed >= static_cast<long long>(timeoutMs_)) {
            return;
        }
        WaitReadable(static_cast<int>(timeoutMs_ - elapsed));
    }
}

void TZivovaDuvClientSocket::ReadReply(std::string& text) {
    ReadWithTimeout(text);
    if (text.empty()) {
        RaiseError("Socket timeout.");
    }
}

bool TZivovaDuvClientSocket::ReplyComplete(std::string_view text) const {
    return !stream_ && !text.empty();
}

std::string TZivovaDuvClientSocket::ErrorMessageWithLog(std::string message) const {
    // An empty log counts as absent, so even an error before any conversation says so.
    if (socketLog_.empty() || message.find(socketLog_) == std::string::npos) {
        message += "\r\nSocket log:\r\n" + socketLog_;
    }
    return message;
}

void TZivovaDuvClientSocket::RaiseError(std::string message) {
    Fail(ErrorMessageWithLog(std::move(message)));
}

void TZivovaDuvClientSocket::Fail(std::string message) {
    if (OnLog) {
        OnLog(*this, -1, message);
    }
    if (Silent) {
        throw EAbort(message);
    }
    throw EZivovaDuvSocketError(message);
}

void TZivovaDuvClientSocket::RaiseTransferError(const char* call, int error) {
    // The message takes the conversation before the socket closes, as closing empties it.
    std::string message =
        ErrorMessageWithLog("Error into " + Quoted(call) + ": " + Quoted(std::strerror(error)));
    close(handle_);
    handle_ = -1;
    connected_ = false;
    socketLog_.clear();
    Fail(std::move(message));
}

}  // namespace zivovaduv
