// Mail servers that misbehave as a pharmacy's network makes them: each send ends within its
// deadline, and the user is shown why in a line or two, never the mail that was being sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "exception/base/crypto/base64.h"
#include "exception/base/utils/last_error.h"
#include "exception/report/mail/smtp_sender.h"
#include "exception/report/net/net_deadlines.h"
#include "mail_fixtures.h"
#include "tests/integration/zd_net/scripted_peers.h"
#include "tests/support/replaceable_services.h"

namespace zivovaduv {
namespace {

using namespace zivovaduv::test;
using std::chrono::milliseconds;
using TClock = std::chrono::steady_clock;

// Answers each command of a conversation up to and including DATA.
void AcceptUpToData(ScriptedConnection& peer) {
    peer.Send("220 mail.test ready\r\n");
    for (std::string line = peer.ReadLine(); !line.empty(); line = peer.ReadLine()) {
        if (line == "DATA\r\n") {
            peer.Send("354 go ahead\r\n");
            return;
        }
        peer.Send("250 ok\r\n");
    }
}

class SMTPPeerFaults : public ::testing::Test {
  protected:
    test::ReplaceableServices services;

    void SetUp() override {
        char pattern[] = "/tmp/zd_mail_faults_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        // Larger than what the system buffers between the two ends of a loopback connection.
        std::string bytes(6 << 20, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        WriteFile(folder + "BugReport.zip", bytes);
        attachmentStart = Base64EncodeString(bytes.substr(0, 60));
        message.From = "support@example.test";
        message.Host = "127.0.0.1";
        message.Files = {folder + "BugReport.zip"};
        message.Subject = "Erro";
        message.Recipients = "suporte@example.test";
        services.SendProgressWindowOpen = [] { return true; };
        services.MessageBox = [this](const std::string& caption, const std::string& text,
                                     TMessageBoxKind) {
            boxes.push_back(caption + " " + text);
            return true;
        };
        NetDeadlines() = {500, 500, 60000, 800};
        ClearZivovaDuvError();
    }
    void TearDown() override {
        NetDeadlines() = {};
        ClearZivovaDuvError();
        std::filesystem::remove_all(folder);
    }

    // Sends to Port and gives how long it took.
    milliseconds Send(std::uint16_t port) {
        message.Port = port;
        boxes.clear();
        const auto start = TClock::now();
        EXPECT_FALSE(SendSMTPMessages(message, host));
        return std::chrono::duration_cast<milliseconds>(TClock::now() - start);
    }

    FakeReportHost host;
    TSMTPMessage message;
    std::string folder;
    std::string attachmentStart;
    std::vector<std::string> boxes;
};

TEST_F(SMTPPeerFaults, EachStepEndsWithinItsDeadlineAndTheUserIsToldWhy) {
    struct Case {
        const char* name;
        std::function<void(ScriptedConnection&)> script;
        std::string shown;
    };
    const Case cases[] = {
        {"accepts and never answers", [](ScriptedConnection& peer) { peer.Pause(kPeerWaitMs); },
         "[SMTP] Socket timeout."},
        {"answers the greeting, then nothing",
         [](ScriptedConnection& peer) {
             peer.Send("220 mail.test ready\r\n");
             peer.Pause(kPeerWaitMs);
         },
         "[SMTP] Socket timeout."},
        {"stops reading the message",
         [](ScriptedConnection& peer) {
             AcceptUpToData(peer);
             // The client's hang-up waits behind the message this peer no longer reads, so
             // its wait runs whole: only as far past the bound as a clear answer needs.
             peer.Pause(static_cast<int>(kWithinTheDeadline.count()) * 3 / 2);
         },
         "[SMTP] Error into \"send\": \"Connection timed out\""},
        {"refuses the message once it has it",
         [](ScriptedConnection& peer) {
             AcceptUpToData(peer);
             // Up to the message's end, or until the client gives up on it.
             for (std::string line = peer.ReadLine(); !line.empty() && line != ".\r\n";
                  line = peer.ReadLine()) {
             }
             peer.Send("554 5.7.1 Message refused\r\n");
             peer.ReadLine();
         },
         "[SMTP] 554 5.7.1 Message refused"},
        {"closes after its greeting",
         [](ScriptedConnection& peer) { peer.Send("220 mail.test ready\r\n"); },
         "[SMTP] Error into \"recv\": \"Connection closed by the peer\""},
        {"answers with more than a reply may hold",
         [](ScriptedConnection& peer) {
             peer.Send("220 mail.test ready\r\n");
             peer.ReadLine();
             for (int i = 0; i < 1000 && peer.Send("250-" + std::string(96, 'x') + "\r\n"); ++i) {
             }
         },
         "[SMTP] Error into \"recv\": \"Message too long\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTCPServer server(c.script);
        EXPECT_LT(Send(server.Port()), kWithinTheDeadline);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error. " + c.shown);
        // The log keeps the conversation, without the mail itself.
        const std::string recorded = LastZivovaDuvError().Message;
        EXPECT_EQ(recorded.rfind(c.shown + "\r\nSocket log:\r\nConnected to 127.0.0.1", 0), 0u)
            << recorded.substr(0, 300);
        EXPECT_EQ(recorded.find(attachmentStart), std::string::npos);
        EXPECT_LT(recorded.size(), 8192u);
    }
}

// A peer that hangs up in the middle of the message is said to have done so, not to be silent.
TEST_F(SMTPPeerFaults, APeerThatClosesMidMessageIsNamedAsTheCause) {
    ScriptedTCPServer server([](ScriptedConnection& peer) {
        AcceptUpToData(peer);
        peer.ReadLine();
    });
    EXPECT_LT(Send(server.Port()), kWithinTheDeadline);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error. [SMTP] Error into \"", 0), 0u) << boxes[0];
}

// A server that answers every step late, though each within its reply deadline, still ends
// at the deadline of the whole conversation.
TEST_F(SMTPPeerFaults, AServerSlowAtEveryStepEndsAtTheConversationDeadline) {
    NetDeadlines().ReplyMs = 5000;
    NetDeadlines().ConversationMs = 1000;
    ScriptedTCPServer server([](ScriptedConnection& peer) {
        peer.Pause(300);
        peer.Send("220 mail.test ready\r\n");
        bool inMessage = false;
        for (std::string line = peer.ReadLine(); !line.empty(); line = peer.ReadLine()) {
            if (inMessage && line != ".\r\n") {
                continue;
            }
            peer.Pause(300);
            inMessage = line == "DATA\r\n";
            if (!peer.Send(inMessage ? "354 go ahead\r\n" : "250 ok\r\n")) {
                return;
            }
        }
    });
    Send(server.Port());
    EXPECT_EQ(boxes, std::vector<std::string>{"Error. [SMTP] Socket timeout."});
}

TEST_F(SMTPPeerFaults, AConnectThatNeverCompletesIsGivenUp) {
    FullBacklogListener listener;
    EXPECT_LT(Send(listener.Port()), kWithinTheDeadline);
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Error. [SMTP] Connection error: \"Connection timed out\""});
}

// However long a server keeps trickling, one reply has one deadline.
TEST_F(SMTPPeerFaults, AReplyTrickledLineByLineEndsAtTheReplyDeadline) {
    NetDeadlines().ReplyMs = 2500;
    ScriptedTCPServer server([](ScriptedConnection& peer) {
        peer.Send("220 mail.test ready\r\n");
        peer.ReadLine();
        for (int i = 0; i < kPeerWaitMs / 1000 && peer.Send("250-still thinking\r\n"); ++i) {
            peer.Pause(1000);
        }
    });
    const milliseconds took = Send(server.Port());
    EXPECT_GE(took, milliseconds(2500));
    EXPECT_LT(took, milliseconds(NetDeadlines().ReplyMs) + kWithinTheDeadline);
    EXPECT_EQ(boxes, std::vector<std::string>{"Error. [SMTP] Socket timeout."});
}

}  // namespace
}  // namespace zivovaduv
