#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "exception/report/net/client_socket.h"

namespace zivovaduv {

// The code a mail server's reply starts with: the number its leading digits form (anything
// past three digits only has to stay out of every real code); none without a leading digit.
std::optional<std::uint32_t> SMTPReplyCode(std::string_view reply);

// What the text read so far is of a mail server's reply: whole at its final "NNN " line,
// continuing while its last line is a "NNN-" one, else open.
TZivovaDuvClientSocket::TReplyState SMTPReplyState(std::string_view text);

// The mail server's side of the report socket.
class TZivovaDuvClientSMTP : public TZivovaDuvClientSocket {
  public:
    TZivovaDuvClientSMTP(std::string host, std::uint16_t port, std::uint32_t timeoutMs)
        : TZivovaDuvClientSocket(std::move(host), port, true, timeoutMs) {}

    // Connects and expects the greeting 220; another raises that greeting with the log.
    void Connect() override;
    // Reads a reply and tells whether the code it starts with is one of Accepted. A reply
    // without a leading digit is never accepted; a multi-line reply counts by its first
    // line.
    bool CheckReply(std::initializer_list<std::uint16_t> accepted);
    // Sends Command (CR LF appended unless it ends so) and checks the reply; a reply not
    // accepted raises that reply with the log. An empty command sends nothing and gives false.
    // The log keeps LogAs in place of the command when it is given (a password), and a long
    // command (the message itself) by its first line and size only.
    bool SendCommand(std::string_view command, std::initializer_list<std::uint16_t> accepted,
                     std::string_view logAs = {});

  protected:
    TReplyState ReplyState(std::string_view text) const override;

  private:
    // The reply that was not accepted, followed by the log; the log alone when the command did
    // not go out whole.
    [[noreturn]] void RaiseRefusal();

    std::string lastReply_;
};

}  // namespace zivovaduv
