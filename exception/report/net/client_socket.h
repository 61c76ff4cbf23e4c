#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "exception/base/errors.h"

namespace zivovaduv {

// Every failure of a report connection; the message ends with the conversation so far.
class EZivovaDuvSocketError : public EZivovaDuvError {
  public:
    using EZivovaDuvError::EZivovaDuvError;
};

// A small IPv4 client over TCP or UDP for the report sender. Each call returns only when it is
// done or its deadline has passed (NetDeadlines): a peer that never answers, stops reading or
// trickles without end fails the call instead of holding it. It keeps a log of the
// conversation (the connect line, every command sent, every reply received) and appends it to
// each error it raises, so that a failed delivery shows where the dialogue broke.
class TZivovaDuvClientSocket {
  public:
    // Called with code -1 and the error text just before an error is raised.
    using TLogEvent =
        std::function<void(TZivovaDuvClientSocket& sender, int code, const std::string& text)>;
    // Called after each chunk the string sender puts out: the position of the next byte to
    // send, counted from 1, and the whole length.
    using TProgressEvent = std::function<void(TZivovaDuvClientSocket& sender, std::size_t position,
                                              std::size_t total)>;

    // TimeoutMs: how long a reply may take, from the start of the read to its end.
    TZivovaDuvClientSocket(std::string host, std::uint16_t port, bool stream,
                           std::uint32_t timeoutMs);
    virtual ~TZivovaDuvClientSocket();
    TZivovaDuvClientSocket(const TZivovaDuvClientSocket&) = delete;
    TZivovaDuvClientSocket& operator=(const TZivovaDuvClientSocket&) = delete;

    // Does nothing when already connected. The log then holds the connect line alone.
    virtual void Connect();
    // Closes the socket and empties the log.
    virtual void Disconnect();

    // One send call; 0 when not connected, -1 when the peer takes nothing now.
    std::ptrdiff_t SendBuffer(const void* buffer, std::size_t length);
    // Sends in chunks of at most 1024 bytes and returns the bytes that went out; a peer that
    // takes nothing for the stall time raises the send error "Connection timed out".
    std::size_t SendString(std::string_view text);
    // With Length -1 the number of bytes waiting, without reading them; else one receive.
    std::ptrdiff_t Receive(void* buffer, std::ptrdiff_t length);

    // One reply, waiting up to the time-out for it to begin and to end: empty when nothing
    // came. A reply that cannot tell its end ends with a second of silence.
    void ReadWithTimeout(std::string& text);
    // As ReadWithTimeout, but a reply that did not come whole raises the reason: "Socket
    // timeout." when the time-out passed, the receive error when the peer closed the
    // connection or sent more than a reply may hold.
    void ReadReply(std::string& text);

    // Every later wait ends by End too, whatever its own deadline: a whole conversation whose
    // peer answers each step just in time still ends.
    void EndConversationBy(std::chrono::steady_clock::time_point end) { conversationEnd_ = end; }

    bool Connected() const { return connected_; }
    const std::string& SocketLog() const { return socketLog_; }

    TLogEvent OnLog;
    TProgressEvent OnProgress;
    // Errors end the operation with EAbort, which nothing reports, instead of the socket
    // error.
    bool Silent = false;

    // What the text read so far is of a reply of the peer.
    enum class TReplyState {
        Whole,      // it has ended
        Open,       // it may have ended: a second of silence ends it
        Continues,  // the peer said more follows: only the time-out ends the wait for it
    };

  protected:
    // A datagram is whole as it arrives; a stream has no end of its own.
    virtual TReplyState ReplyState(std::string_view text) const;

    [[noreturn]] void RaiseError(std::string message);
    void AppendLog(std::string_view text) { socketLog_.append(text); }

  private:
    using TClock = std::chrono::steady_clock;
    enum class TReadEnd { Whole, Silence, TimedOut, TooLong, PeerGone };

    TReadEnd Read(std::string& text);
    // Logs Chunk, received after Before bytes of the same reply, up to the part of a reply the
    // log keeps.
    void LogReceived(std::size_t before, std::string_view chunk);
    // Waits for bytes to read until Deadline; false on silence or when the peer is gone.
    bool WaitReadable(TClock::time_point deadline);
    // Waits until the peer takes more; false when Deadline passed first.
    bool WaitWritable(TClock::time_point deadline);
    std::string ErrorMessageWithLog(std::string message) const;
    // Tells the log event and raises Message as it stands.
    [[noreturn]] void Fail(std::string message);
    [[noreturn]] void RaiseTransferError(const char* call, const std::string& reason);

    sockaddr_in address_{};
    std::string host_;
    std::uint16_t port_;
    bool stream_;
    std::uint32_t timeoutMs_;
    TClock::time_point conversationEnd_ = TClock::time_point::max();
    bool connected_ = false;
    int handle_ = -1;
    // The peer closed the stream or refused the datagram: nothing more will arrive. The
    // system's error for it, 0 for an orderly close.
    bool peerGone_ = false;
    int peerError_ = 0;
    std::string socketLog_;
};

}  // namespace zivovaduv
