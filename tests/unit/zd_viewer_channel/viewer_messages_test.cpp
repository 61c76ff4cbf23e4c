/*
 * Sends each kind of viewer message through a socket pair and reads it back packet by packet with
 * a TViewerMessageReader. The fixture makes a fresh pair for each test and closes both ends
 * afterwards. ReadMessage stops at the first packet that completes a message, or at the first
 * receive that is not Ok; in that case the reader may hold nothing.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exception/report/viewer_channel/viewer_messages.h"

namespace zivovaduv {
namespace {

class SocketPair : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_), 0); }
    void TearDown() override {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }

    // Reads packets until the reader has a whole message.
    TViewerMessageReader ReadMessage() {
        TViewerMessageReader reader;
        TViewerPacket packet;
        // Each receive is given a limit of 1000, so a missing packet ends the loop instead of
        // hanging the test.
        while (ReceiveViewerPacket(ends_[1], packet, 1000) == TViewerReceive::Ok) {
            if (reader.Feed(packet)) {
                break;
            }
        }
        return reader;
    }

    int ends_[2];
};

TEST_F(SocketPair, ShowRequestArrivesWholeWithLongTextsAndRows) {
    TViewerShowRequest request;
    request.Head.WorkingType = 3;
    request.Head.DialogOptions = 399;
    // A negative AutoCloseSeconds must survive the trip with its sign.
    request.Head.AutoCloseSeconds = -7;
    std::string general;
    // 3000 numbered lines make a general text far longer than the 9000-character cell that is cut
    // below, so it must be split across packets and joined again.
    for (int i = 0; i < 3000; ++i) {
        general += "line " + std::to_string(i) + "\r\n";
    }
    request.Texts[kFieldGeneralText] = general;
    // An empty text is still sent: the received Texts must contain its key.
    request.Texts[kFieldMessage] = "";
    request.SetCustomizedText(157, "Invalid email.");
    request.Lists[kListCallStack].push_back({-1, true, 1, {"Exception Thread: ID=12"}});
    request.Lists[kListCallStack].push_back(
        {3, false, 0, {"00401000", "prog", "", "", "Main", "12[4]"}});
    // A row longer than a packet is cut, not lost.
    request.Lists[kListProcesses].push_back({2, false, 0, {std::string(9000, 'p'), "x"}});
    ASSERT_TRUE(SendShowRequest(ends_[0], request, kViewerSilenceLimitMs));

    const TViewerMessageReader reader = ReadMessage();
    ASSERT_TRUE(reader.Request.has_value());
    const TViewerShowRequest& got = *reader.Request;
    EXPECT_EQ(got.Head.WorkingType, 3);
    EXPECT_EQ(got.Head.DialogOptions, 399);
    EXPECT_EQ(got.Head.AutoCloseSeconds, -7);
    EXPECT_EQ(got.Text(kFieldGeneralText), general);
    EXPECT_TRUE(got.Texts.contains(kFieldMessage));
    EXPECT_EQ(got.CustomizedText(157), "Invalid email.");
    ASSERT_EQ(got.Lists[kListCallStack].size(), 2u);
    EXPECT_TRUE(got.Lists[kListCallStack][0].Header);
    EXPECT_EQ(got.Lists[kListCallStack][0].ColourKind, 1);
    EXPECT_EQ(got.Lists[kListCallStack][1].Image, 3);
    EXPECT_EQ(got.Lists[kListCallStack][1].Texts[5], "12[4]");
    ASSERT_EQ(got.Lists[kListProcesses].size(), 1u);
    EXPECT_EQ(got.Lists[kListProcesses][0].Texts[1], "x");
    // The 9000-character cell arrives cut below kViewerChunkSize, while the row's second cell
    // still arrives whole.
    EXPECT_LT(got.Lists[kListProcesses][0].Texts[0].size(), kViewerChunkSize);
}

TEST_F(SocketPair, OutcomeCarriesTheUsersChoices) {
    TViewerOutcome outcome;
    outcome.Head.SendChosen = 1;
    outcome.Head.TerminateRequested = 1;
    outcome.Head.EmailGiven = 1;
    outcome.Email = "user@example.com";
    // Braces and a CRLF in the typed steps must come through unchanged.
    outcome.ReproduceText = "Clicked {save}\r\ntwice";
    ASSERT_TRUE(SendOutcome(ends_[0], outcome));
    const TViewerMessageReader reader = ReadMessage();
    ASSERT_TRUE(reader.Outcome.has_value());
    EXPECT_EQ(reader.Outcome->Head.SendChosen, 1);
    EXPECT_EQ(reader.Outcome->Head.TerminateRequested, 1);
    EXPECT_EQ(reader.Outcome->Email, "user@example.com");
    EXPECT_EQ(reader.Outcome->ReproduceText, "Clicked {save}\r\ntwice");
}

TEST_F(SocketPair, PacketOfAnotherVersionIsRefused) {
    // A head with the right magic but the next protocol version; the receiver must call it Invalid
    // rather than read on.
    TViewerPacketHead head{kViewerMagic, kViewerProtocolVersion + 1, 1, 0, 0, 0, 0};
    ASSERT_EQ(::send(ends_[0], &head, sizeof(head), 0), static_cast<ssize_t>(sizeof(head)));
    TViewerPacket packet;
    EXPECT_EQ(ReceiveViewerPacket(ends_[1], packet, 1000), TViewerReceive::Invalid);
}

TEST_F(SocketPair, DeadPeerIsAFailedSendNotASignal) {
    ::close(ends_[1]);
    ends_[1] = ::dup(ends_[0]);  // keep TearDown's close harmless
    ::shutdown(ends_[0], SHUT_RDWR);
    EXPECT_FALSE(SendViewerPacket(ends_[0], TViewerPacketKind::ShowEnd, 0));
}

}  // namespace
}  // namespace zivovaduv
