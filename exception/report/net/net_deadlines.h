#pragma once

#include <cstddef>
#include <cstdint>

namespace zivovaduv {

// How long the report's network steps wait for a peer: a firewalled address, a server that
// accepts and then says nothing, or one that stops reading must not hold the report, and the
// program behind it, for minutes. Set at start-up, before any report is sent; tests shorten
// them.
struct TZivovaDuvNetDeadlines {
    // A connection not up by then is given up; the system itself would try for minutes.
    std::uint32_t ConnectMs = 10000;
    // A send the peer takes nothing of, or a transfer that moves no byte, for this long.
    std::uint32_t StallMs = 30000;
    // One whole transfer over the web, however slowly it moves.
    std::uint32_t TransferMs = 300000;
    // How long the mail server and the DNS servers may take for one reply.
    std::uint32_t ReplyMs = 30000;
    // One whole conversation with a mail server, from connecting to the end of the message: a
    // server that answers each step just within ReplyMs must not hold the report for minutes.
    std::uint32_t ConversationMs = 120000;
};

TZivovaDuvNetDeadlines& NetDeadlines();

// The most one reply of a mail or DNS server may hold; more is no reply of either.
inline constexpr std::size_t kMaxReplyBytes = 65536;

// The most a web server's answer may hold (a bug tracker's page, an upload script's reply);
// a server that sends on and on is cut off there, before it has the program's memory.
inline constexpr std::size_t kMaxWebAnswerBytes = 16 << 20;

}  // namespace zivovaduv
