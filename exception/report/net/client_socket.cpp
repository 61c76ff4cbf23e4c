#include "exception/report/net/client_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "exception/report/net/net_deadlines.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kSendChunk = 1024;
// A reply that cannot tell its end is taken as finished when nothing more arrives for this
// long.
constexpr std::chrono::milliseconds kSilence{1000};
// The log keeps this much of one reply: enough for any real one.
constexpr std::size_t kLoggedReplyBytes = 4096;
// The reason of a receive error when the peer ended the connection in order.
constexpr char kClosedByPeer[] = "Connection closed by the peer";

std::string Quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

std::chrono::milliseconds Milliseconds(std::uint32_t value) {
    return std::chrono::milliseconds(value);
}

using TTimePoint = std::chrono::steady_clock::time_point;

// Polls Handle for Events until Deadline, through interruptions: 1 when ready, 0 when the
// deadline passed, -1 on a failure of poll itself.
int PollUntil(int handle, short events, TTimePoint deadline) {
    pollfd entry{handle, events, 0};
    for (;;) {
        const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now())
                                   .count();
        const int ready =
            poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (ready >= 0) {
            return ready;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

// Waits for a connect under way to finish by Deadline: its error, ETIMEDOUT when it did not.
int FinishConnect(int handle, TTimePoint deadline) {
    const int ready = PollUntil(handle, POLLOUT, deadline);
    if (ready == 0) {
        return ETIMEDOUT;
    }
    if (ready < 0) {
        return errno;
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
    const auto deadline =
        std::min(TClock::now() + Milliseconds(NetDeadlines().ConnectMs), conversationEnd_);
    // Non-blocking for good: every wait on the socket is a poll with a deadline.
    const int handle =
        socket(AF_INET, (stream_ ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
        error = errno == EINPROGRESS || errno == EINTR ? FinishConnect(handle, deadline) : errno;
    }
    if (error != 0) {
        close(handle);
        RaiseError("Connection error: " + Quoted(std::strerror(error)));
    }
    handle_ = handle;
    connected_ = true;
    peerGone_ = false;
    peerError_ = 0;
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
    peerError_ = 0;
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
            RaiseTransferError("send", std::strerror(errno));
        }
    }
}

std::size_t TZivovaDuvClientSocket::SendString(std::string_view text) {
    const TZivovaDuvNetDeadlines& deadlines = NetDeadlines();
    const auto transferEnd =
        std::min(TClock::now() + Milliseconds(deadlines.TransferMs), conversationEnd_);
    std::size_t sent = 0;
    while (sent < text.size()) {
        const std::size_t chunk = std::min(kSendChunk, text.size() - sent);
        std::size_t done = 0;
        while (done < chunk) {
            const std::ptrdiff_t count = SendBuffer(text.data() + sent + done, chunk - done);
            if (count == 0) {
                break;
            }
            if (count > 0) {
                done += static_cast<std::size_t>(count);
                continue;
            }
            const auto stallEnd = TClock::now() + Milliseconds(deadlines.StallMs);
            if (!WaitWritable(std::min(stallEnd, transferEnd))) {
                RaiseTransferError("send", std::strerror(ETIMEDOUT));
            }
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
            RaiseTransferError("recv", std::strerror(errno));
        }
    }
}

bool TZivovaDuvClientSocket::WaitReadable(TClock::time_point deadline) {
    if (!connected_ || peerGone_) {
        return false;
    }
    if (PollUntil(handle_, POLLIN, deadline) <= 0) {
        return false;
    }
    if (Receive(nullptr, -1) > 0) {
        return true;
    }
    // Readable with nothing to read: the stream reached its end, or a datagram peer
    // refused; take the pending error so that it does not show up later. A peer that closed
    // in order (it said its greeting and went) is named so: the error a later send of ours
    // met on the closed connection ("Broken pipe") is only its consequence.
    bool closedInOrder = false;
    int received = 0;  // a reset the peek took in place of the pending error
    if (stream_) {
        char byte = 0;
        const ssize_t peeked = recv(handle_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        closedInOrder = peeked == 0;
        received = peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? errno : 0;
    }
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &size);
    peerGone_ = true;
    peerError_ = closedInOrder ? 0 : (error != 0 ? error : received);
    return false;
}

bool TZivovaDuvClientSocket::WaitWritable(TClock::time_point deadline) {
    // An error or a hang-up counts as writable: the next send says what happened.
    return connected_ && PollUntil(handle_, POLLOUT, deadline) != 0;
}

TZivovaDuvClientSocket::TReadEnd TZivovaDuvClientSocket::Read(std::string& text) {
    text.clear();
    const auto deadline = std::min(TClock::now() + Milliseconds(timeoutMs_), conversationEnd_);
    TReplyState state = TReplyState::Open;
    for (;;) {
        const std::ptrdiff_t waiting = Receive(nullptr, -1);
        if (waiting > 0) {
            // One byte past the limit tells a reply that is too long from one that fits.
            std::string chunk(
                std::min(static_cast<std::size_t>(waiting), kMaxReplyBytes + 1 - text.size()),
                '\0');
            const std::ptrdiff_t received =
                Receive(chunk.data(), static_cast<std::ptrdiff_t>(chunk.size()));
            if (received > 0) {
                chunk.resize(static_cast<std::size_t>(received));
                LogReceived(text.size(), chunk);
                text += chunk;
                if (text.size() > kMaxReplyBytes) {
                    return TReadEnd::TooLong;
                }
                state = ReplyState(text);
                if (state == TReplyState::Whole) {
                    return TReadEnd::Whole;
                }
            }
        }
        const bool silenceEnds = !text.empty() && state == TReplyState::Open;
        const auto until = silenceEnds ? std::min(deadline, TClock::now() + kSilence) : deadline;
        if (!WaitReadable(until)) {
            if (silenceEnds) {
                return TReadEnd::Silence;
            }
            return peerGone_ ? TReadEnd::PeerGone : TReadEnd::TimedOut;
        }
    }
}

void TZivovaDuvClientSocket::LogReceived(std::size_t before, std::string_view chunk) {
    if (before >= kLoggedReplyBytes) {
        return;
    }
    AppendLog(chunk.substr(0, kLoggedReplyBytes - before));
    if (before + chunk.size() > kLoggedReplyBytes) {
        AppendLog(" [the rest of the reply is not logged]\r\n");
    }
}

void TZivovaDuvClientSocket::ReadWithTimeout(std::string& text) {
    Read(text);
}

void TZivovaDuvClientSocket::ReadReply(std::string& text) {
    switch (Read(text)) {
        case TReadEnd::Whole:
        case TReadEnd::Silence:
            return;
        case TReadEnd::TimedOut:
            RaiseError("Socket timeout.");
        case TReadEnd::TooLong:
            RaiseTransferError("recv", std::strerror(EMSGSIZE));
        case TReadEnd::PeerGone:
            RaiseTransferError("recv", peerError_ != 0 ? std::strerror(peerError_) : kClosedByPeer);
    }
}

TZivovaDuvClientSocket::TReplyState TZivovaDuvClientSocket::ReplyState(
    std::string_view text) const {
    return !stream_ && !text.empty() ? TReplyState::Whole : TReplyState::Open;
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

void TZivovaDuvClientSocket::RaiseTransferError(const char* call, const std::string& reason) {
    // The message takes the conversation before the socket closes, as closing empties it.
    std::string message =
        ErrorMessageWithLog("Error into " + Quoted(call) + ": " + Quoted(reason.c_str()));
    close(handle_);
    handle_ = -1;
    connected_ = false;
    socketLog_.clear();
    Fail(std::move(message));
}

}  // namespace zivovaduv
