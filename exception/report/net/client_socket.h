#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "exception/capture/errors.h"

namespace zivovaduv {

// Every failure of a report connection; the message ends with the conversation so far.
class EZivovaDuvSocketError : public EZivovaDuvError {
  public:
    using EZivovaDuvError::EZivovaDuvError;
};

// A small blocking IPv4 client over TCP or UDP for the report sender. It keeps a log of the
// conversation (the connect line, every command sent, every reply received) and appends it
// to each error it raises, so that a failed delivery shows where the dialogue broke.
class TZivovaDuvClientSocket {
  public:
    // Called with code -1 and the error text just before an error is raised.
    using TLogEvent =
        std::function<void(TZivovaDuvClientSocket& sender, int code, const std::string& text)>;
    // Called after each chunk the string sender puts out: the position of the next byte to
    // send, counted from 1, and the whole length.
    using TProgressEvent = std::function<void(TZivovaDuvClientSocket& sender, std::size_t position,
                                              std::size_t total)>;

    TZivovaDuvClientSocket(std::string host, std::uint16_t port, bool stream,
                           std::uint32_t timeoutMs);
    virtual ~TZivovaDuvClientSocket();
    TZivovaDuvClientSocket(const TZivovaDuvClientSocket&) = delete;
    TZivovaDuvClientSocket& operator=(const TZivovaDuvClientSocket&) = delete;

    // Does nothing when already connected. The log then holds the connect line alone.
    virtual void Connect();
    // Closes the socket and empties the log.
    virtual void Disconnect();

    // One send call; 0 when not connected.
    std::ptrdiff_t SendBuffer(const void* buffer, std::size_t length);
    // Sends in chunks of at most 1024 bytes and returns the bytes that went out.
    std::size_t SendString(std::string_view text);
    // With Length -1 the number of bytes waiting, without reading them; else one receive.
    std::ptrdiff_t Receive(void* buffer, std::ptrdiff_t length);

    // What waits now, and what follows it without a second of silence; empty when nothing
    // waits. A whole reply ends the read at once.
    void ReadAvailable(std::string& text);
    // Waits up to the time-out for anything to arrive.
    void ReadWithTimeout(std::string& text);
    // As ReadWithTimeout; nothing at all raises "Socket timeout.".
    void ReadReply(std::string& text);

    bool Connected() const { return connected_; }
    const std::string& SocketLog() const { return socketLog_; }

    TLogEvent OnLog;
    TProgressEvent OnProgress;
    // Errors end the operation with EAbort, which nothing reports, instead of the socket
    // error.
    bool Silent = false;

  protected:
    // True when Text holds a whole reply of the peer. A datagram is whole as it arrives;
    // a stream has no end of its own, so only silence ends it.
    virtual bool ReplyComplete(std::string_view text) const;

    [[noreturn]] void RaiseError(std::string message);
    void AppendLog(std::string_view text) { socketLog_.append(text); }

  private:
    // Waits up to TimeoutMs for bytes to read; false on silence or when the peer is gone.
    bool WaitReadable(int timeoutMs);
    std::string ErrorMessageWithLog(std::string message) const;
    // Tells the log event and raises Message as it stands.
    [[noreturn]] void Fail(std::string message);
    [[noreturn]] void RaiseTransferError(const char* call, int error);

    sockaddr_in address_{};
    std::string host_;
    std::uint16_t port_;
    bool stream_;
    std::uint32_t timeoutMs_;
    bool connected_ = false;
    int handle_ = -1;
    // The peer closed the stream or refused the datagram: nothing more will arrive.
    bool peerGone_ = false;
    std::string socketLog_;
};

}  // namespace zivovaduv
