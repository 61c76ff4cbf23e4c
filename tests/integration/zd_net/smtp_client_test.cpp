/*
 * Tests the SMTP client and its socket against scripted loopback servers. Each test scripts the
 * server thread's side, then checks what the client returned or raised and the socket log it kept.
 * That log starts with the connect line and records each line sent and received, in order; an
 * error message carries its cause, then "Socket log:", then that log. SocketErrorOf captures an
 * error's message, or fails the test when none is thrown.
 */
#include "exception/report/net/client_smtp.h"

#include <gtest/gtest.h>

#include <chrono>

#include "scripted_peers.h"

namespace zivovaduv {
namespace {

using test::ScriptedConnection;
using test::ScriptedTCPServer;

// Each socket log here begins with this line once the connection is made.
std::string ConnectLine(std::uint16_t port) {
    return "Connected to 127.0.0.1 port " + std::to_string(port) + "\r\n";
}

// The message of the socket error that Action raises; fails the test when none comes.
template <typename Action>
std::string SocketErrorOf(Action action) {
    try {
        action();
    } catch (const EZivovaDuvSocketError& error) {
        return error.Message();
    }
    // Reached only when the action returned without throwing.
    ADD_FAILURE() << "no socket error";
    return {};
}

TEST(SMTPClient, GreetingsThatAreNotAcceptedRaiseTheGreetingAndTheConversation) {
    struct Case {
        const char* name;
        std::string greeting;
    };
    // Each greeting fails a different way: no code at all, a 4xx code, and four digits where a
    // code should end at a space or dash.
    for (const Case& c : {Case{"no digits", "Welcome, client\r\n"},
                          Case{"service not available", "421 mail.test busy\r\n"},
                          Case{"code run on", "2200 almost\r\n"}}) {
        ScriptedTCPServer server([&](ScriptedConnection& peer) {
            peer.Send(c.greeting);
            // Keeps the connection open until the client speaks or closes, so the failure comes
            // from the greeting and not from a hang-up.
            peer.ReadLine();
        });
        TZivovaDuvClientSMTP smtp("127.0.0.1", server.Port(), 5000);
        // The message is the greeting without its CR LF, then the log, where the greeting appears
        // exactly as received.
        EXPECT_EQ(SocketErrorOf([&] { smtp.Connect(); }),
                  c.greeting.substr(0, c.greeting.size() - 2) + "\r\nSocket log:\r\n" +
                      ConnectLine(server.Port()) + c.greeting)
            << c.name;
    }
}

TEST(SMTPClient, AMultiLineReplyCountsByItsFirstCodeAndEndsAtItsFinalLine) {
    std::string received;
    ScriptedTCPServer server([&](ScriptedConnection& peer) {
        peer.Send("220-mail.test ready\r\n");
        // The pauses split each reply, so a pass shows the client keeps reading until the line
        // whose code is followed by a space.
        peer.Pause(150);
        peer.Send("220 go ahead\r\n");
        received = peer.ReadLine();
        peer.Send("250-mail.test\r\n250-SIZE 1000\r\n");
        peer.Pause(150);
        peer.Send("250 AUTH LOGIN\r\n");
        // Sent before the client speaks again: it belongs to no reply yet.
        peer.Pause(300);
        peer.Send("554 late\r\n");
        peer.ReadLine();
    });
    TZivovaDuvClientSMTP smtp("127.0.0.1", server.Port(), 5000);
    smtp.Connect();
    EXPECT_TRUE(smtp.SendCommand("EHLO client\r\n", {250}));
    EXPECT_EQ(received, "EHLO client\r\n");
    // The late 554 is absent from the log: SendCommand returned at "250 AUTH LOGIN".
    EXPECT_EQ(smtp.SocketLog(), ConnectLine(server.Port()) +
                                    "220-mail.test ready\r\n220 go ahead\r\nEHLO client\r\n"
                                    "250-mail.test\r\n250-SIZE 1000\r\n250 AUTH LOGIN\r\n");
}

TEST(SMTPClient, CommandsGetOneLineEndAndARefusalRaisesItsReplyAndTheWholeLog) {
    std::vector<std::string> received;
    ScriptedTCPServer server([&](ScriptedConnection& peer) {
        peer.Send("220 ready\r\n");
        received.push_back(peer.ReadLine());
        peer.Send("250 ok\r\n");
        received.push_back(peer.ReadLine());
        peer.Send("550 not here\r\n");
        peer.ReadLine();
    });
    TZivovaDuvClientSMTP smtp("127.0.0.1", server.Port(), 5000);
    smtp.Connect();
    // An empty command returns false and sends nothing; the peer's first read gets "NOOP" instead.
    EXPECT_FALSE(smtp.SendCommand("", {250}));
    // A command without a line end gets CR LF added, as the received lines show.
    EXPECT_TRUE(smtp.SendCommand("NOOP", {250}));
    const std::string refusal =
        SocketErrorOf([&] { smtp.SendCommand("RCPT TO:<a@b>\r\n", {250}); });
    EXPECT_EQ(received, (std::vector<std::string>{"NOOP\r\n", "RCPT TO:<a@b>\r\n"}));
    // The refusal carries the whole conversation, from the connect line through the refused reply.
    EXPECT_EQ(refusal, "550 not here\r\nSocket log:\r\n" + ConnectLine(server.Port()) +
                           "220 ready\r\nNOOP\r\n250 ok\r\nRCPT TO:<a@b>\r\n550 not here\r\n");
}

TEST(SMTPClient, SilenceEndsInATimeoutAndAClosedPeerIsNamed) {
    // This peer only reads, so the client's wait for a greeting ends at its own 300 ms limit.
    ScriptedTCPServer silent([](ScriptedConnection& peer) { peer.ReadLine(); });
    TZivovaDuvClientSMTP quiet("127.0.0.1", silent.Port(), 300);
    // The log holds only the connect line, since nothing was received.
    EXPECT_EQ(SocketErrorOf([&] { quiet.Connect(); }),
              "Socket timeout.\r\nSocket log:\r\n" + ConnectLine(silent.Port()));

    // A peer that hangs up is not waited for until the time-out.
    ScriptedTCPServer closing([](ScriptedConnection&) {});
    // With a 60 s limit, ending within 30 s shows the close was noticed and the timeout not waited
    // out.
    TZivovaDuvClientSMTP hungUp("127.0.0.1", closing.Port(), 60000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SocketErrorOf([&] { hungUp.Connect(); }),
              "Error into \"recv\": \"Connection closed by the peer\"\r\nSocket log:\r\n" +
                  ConnectLine(closing.Port()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(ClientSocket, ConnectFailuresNameTheCauseAndTellTheLogEvent) {
    std::uint16_t port = 0;
    // Binding and then closing yields a loopback port with no listener, so the connect below is
    // refused.
    const int unused = test::BoundLoopbackSocket(SOCK_STREAM, port);
    close(unused);
    TZivovaDuvClientSocket refused("127.0.0.1", port, true, 1000);
    std::vector<std::string> events;
    refused.OnLog = [&](TZivovaDuvClientSocket&, int code, const std::string& text) {
        events.push_back(std::to_string(code) + " " + text);
    };
    const std::string expected = "Connection error: \"Connection refused\"\r\nSocket log:\r\n";
    EXPECT_EQ(SocketErrorOf([&] { refused.Connect(); }), expected);
    // OnLog gets code -1 with the same text the error carries.
    EXPECT_EQ(events, std::vector<std::string>{"-1 " + expected});
    EXPECT_FALSE(refused.Connected());

    // With Silent set, the same failure raises EAbort instead of a socket error.
    refused.Silent = true;
    EXPECT_THROW(refused.Connect(), EAbort);

    TZivovaDuvClientSocket unknown("no-such-host.invalid", 25, true, 1000);
    // Only the prefix is compared, since the cause text comes from name resolution.
    EXPECT_EQ(SocketErrorOf([&] { unknown.Connect(); }).rfind("Connection error: \"", 0), 0u);
}

TEST(ClientSocket, SendsInChunksAndReportsTheNextPosition) {
    std::string received;
    ScriptedTCPServer server([&](ScriptedConnection& peer) {
        for (std::string line = peer.ReadLine(); !line.empty(); line = peer.ReadLine()) {
            received += line;
        }
    });
    TZivovaDuvClientSocket socket("127.0.0.1", server.Port(), true, 1000);
    socket.Connect();
    std::vector<std::size_t> positions;
    socket.OnProgress = [&](TZivovaDuvClientSocket&, std::size_t position, std::size_t total) {
        EXPECT_EQ(total, 2500u);
        positions.push_back(position);
    };
    // 2500 bytes ending in a newline, so the peer reads them as one line.
    const std::string text = std::string(2499, 'x') + "\n";
    EXPECT_EQ(socket.SendString(text), 2500u);
    socket.Disconnect();
    // This socket's log stays empty after a send and a disconnect.
    EXPECT_EQ(socket.SocketLog(), "");
    // Progress follows each chunk as the next position: chunks of 1024 give 1025 and 2049, and the
    // last 452 bytes give 2501.
    EXPECT_EQ(positions, (std::vector<std::size_t>{1025, 2049, 2501}));
    socket.OnProgress = nullptr;
    // After Disconnect a send returns 0; the handler is cleared first, so its total check does not
    // run on this text.
    EXPECT_EQ(socket.SendString("late"), 0u);
}

}  // namespace
}  // namespace zivovaduv
