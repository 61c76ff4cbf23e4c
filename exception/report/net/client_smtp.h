#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "exception/report/net/client_socket.h"

namespace zivovaduv {

// The mail server's side of the report socket: replies carry a three-digit code, and a
// reply is whole at its final "NNN " line.
class TZivovaDuvClientSMTP : public TZivovaDuvClientSocket {
  public:
    TZivovaDuvClientSMTP(std::string host, std::uint16_t port, std::uint32_t timeoutMs)
        : TZivovaDuvClientSocket(std::move(host), port, true, timeoutMs) {}

    // Connects and expects the greeting 220; any other raises the socket log.
    void Connect() override;
    // Reads a reply and tells whether the code it starts with is one of Accepted. A reply
    // without a leading digit is never accepted; a multi-line reply counts by its first
    // line.
    bool CheckReply(std::initializer_list<std::uint16_t> accepted);
    // Sends Command (CR LF appended unless it ends so) and checks the reply; a reply not
    // accepted raises the socket log. An empty command sends nothing and gives false.
    bool SendCommand(std::string_view command, std::initializer_list<std::uint16_t> accepted);

  protected:
    bool ReplyComplete(std::string_view text) const override;
};

}  // namespace zivovaduv
