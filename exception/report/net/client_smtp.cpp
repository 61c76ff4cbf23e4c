#include "exception/report/net/client_smtp.h"

#include <algorithm>

namespace zivovaduv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void TZivovaDuvClientSMTP::Connect() {
    TZivovaDuvClientSocket::Connect();
    if (!CheckReply({220})) {
        RaiseError(SocketLog());
    }
}

bool TZivovaDuvClientSMTP::CheckReply(std::initializer_list<std::uint16_t> accepted) {
    std::string reply;
    ReadReply(reply);
    std::uint32_t code = 0;
    std::size_t digits = 0;
    // Codes have three digits; more only have to stay out of every accepted value.
    while (digits < reply.size() && IsDigit(reply[digits])) {
        code = std::min<std::uint32_t>(code * 10 + static_cast<std::uint32_t>(reply[digits] - '0'),
                                       100000);
        ++digits;
    }
    return digits > 0 && std::find(accepted.begin(), accepted.end(), code) != accepted.end();
}

bool TZivovaDuvClientSMTP::SendCommand(std::string_view command,
                                       std::initializer_list<std::uint16_t> accepted) {
    if (command.empty()) {
        return false;
    }
    std::string line(command);
    if (!line.ends_with("\r\n")) {
        line += "\r\n";
    }
    bool result = false;
    if (SendString(line) == line.size()) {
        AppendLog(line);
        result = CheckReply(accepted);
    }
    if (!result) {
        RaiseError(SocketLog());
    }
    return result;
}

bool TZivovaDuvClientSMTP::ReplyComplete(std::string_view text) const {
    if (!text.ends_with('\n')) {
        return false;
    }
    const std::string_view body = text.substr(0, text.size() - 1);
    const std::size_t previous = body.rfind('\n');
    const std::string_view last =
        previous == std::string_view::npos ? body : body.substr(previous + 1);
    return last.size() >= 3 && IsDigit(last[0]) && IsDigit(last[1]) && IsDigit(last[2]) &&
           (last.size() == 3 || last[3] == ' ' || last[3] == '\r');
}

}  // namespace zivovaduv
