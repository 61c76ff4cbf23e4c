/*
 * Speaks the mail server's side of the report socket. Each command goes out through SendString,
 * and CheckReply then reads one reply with the base class's ReadReply and compares its leading
 * code with the accepted ones. SMTPReplyState lets the base reader tell a whole multi-line reply
 * from one still arriving, so a read ends at the final "NNN " line instead of waiting out a second
 * of silence. lastReply_ is shared by CheckReply, SendCommand and RaiseRefusal, and SendCommand
 * clears it before each send.
 */
#include "exception/report/net/client_smtp.h"

#include <algorithm>

namespace zivovaduv {

namespace {

// Longer commands are logged by their first line and size.
constexpr std::size_t kLoggedCommandLimit = 512;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

enum class TLineKind { Final, Continuation, Other };

// One trailing CR is dropped, so "250 OK\r" and "250 OK" are judged alike. A bare "250" is final,
// "250-" continues, and a line without three leading digits is Other.
TLineKind KindOf(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) {
        return TLineKind::Other;
    }
    if (line.size() == 3 || line[3] == ' ') {
        return TLineKind::Final;
    }
    return line[3] == '-' ? TLineKind::Continuation : TLineKind::Other;
}

std::string LoggedCommand(std::string_view line) {
    if (line.size() <= kLoggedCommandLimit) {
        return std::string(line);
    }
    // find gives npos when there is no CR LF, so the cut is the first line but at most 200 bytes.
    // For example, a 9000-byte message is logged as its first line plus " [9000 bytes]".
    const std::string_view first = line.substr(0, std::min(line.find("\r\n"), std::size_t{200}));
    return std::string(first) + " [" + std::to_string(line.size()) + " bytes]\r\n";
}

}  // namespace

std::optional<std::uint32_t> SMTPReplyCode(std::string_view reply) {
    std::uint32_t code = 0;
    std::size_t digits = 0;
    while (digits < reply.size() && IsDigit(reply[digits])) {
        // The cap keeps a long run of digits from overflowing. For example, "2500000" gives
        // 100000, which matches no accepted code.
        code = std::min<std::uint32_t>(code * 10 + static_cast<std::uint32_t>(reply[digits] - '0'),
                                       100000);
        ++digits;
    }
    return digits > 0 ? std::optional(code) : std::nullopt;
}

TZivovaDuvClientSocket::TReplyState SMTPReplyState(std::string_view text) {
    using enum TZivovaDuvClientSocket::TReplyState;
    // Only the text before the last line break is judged. For example, "250-a\r\n250 b\r\n" has
    // the last line "250 b\r", which is Final and ends the text, so it is Whole. "250-a\r\n25" has
    // the last complete line "250-a\r", so it Continues.
    const std::size_t lastBreak = text.rfind('\n');
    if (lastBreak == std::string_view::npos) {
        return Open;
    }
    const std::string_view complete = text.substr(0, lastBreak);
    const std::size_t previousBreak = complete.rfind('\n');
    const std::string_view lastLine =
        previousBreak == std::string_view::npos ? complete : complete.substr(previousBreak + 1);
    switch (KindOf(lastLine)) {
        case TLineKind::Continuation:
            return Continues;
        case TLineKind::Final:
            // A final line followed by the start of another is no whole reply.
            return lastBreak + 1 == text.size() ? Whole : Open;
        case TLineKind::Other:
            return Open;
    }
    return Open;
}

void TZivovaDuvClientSMTP::Connect() {
    TZivovaDuvClientSocket::Connect();
    if (!CheckReply({220})) {
        RaiseRefusal();
    }
}

bool TZivovaDuvClientSMTP::CheckReply(std::initializer_list<std::uint16_t> accepted) {
    ReadReply(lastReply_);
    const std::optional<std::uint32_t> code = SMTPReplyCode(lastReply_);
    return code && std::find(accepted.begin(), accepted.end(), *code) != accepted.end();
}

bool TZivovaDuvClientSMTP::SendCommand(std::string_view command,
                                       std::initializer_list<std::uint16_t> accepted,
                                       std::string_view logAs) {
    if (command.empty()) {
        return false;
    }
    std::string line(command);
    if (!line.ends_with("\r\n")) {
        line += "\r\n";
    }
    bool result = false;
    // Left empty when the send falls short, so RaiseRefusal then raises the log alone.
    lastReply_.clear();
    if (SendString(line) == line.size()) {
        AppendLog(logAs.empty() ? LoggedCommand(line) : std::string(logAs) + "\r\n");
        result = CheckReply(accepted);
    }
    if (!result) {
        RaiseRefusal();
    }
    return result;
}

void TZivovaDuvClientSMTP::RaiseRefusal() {
    std::string_view reply = lastReply_;
    // Trailing line ends are stripped so that the log header appended by ErrorMessageWithLog
    // follows the reply directly.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) {
        reply.remove_suffix(1);
    }
    // When the log itself is the message, ErrorMessageWithLog finds it inside and does not append
    // it a second time.
    RaiseError(reply.empty() ? SocketLog() : std::string(reply));
}

TZivovaDuvClientSocket::TReplyState TZivovaDuvClientSMTP::ReplyState(std::string_view text) const {
    return SMTPReplyState(text);
}

}  // namespace zivovaduv
