/*
 * Tests the MX lookup's wire format in both directions. BuildMXQuery writes a query for a domain
 * under a fixed header, and ParseMXReply picks the mail exchanger host out of a reply or returns
 * an empty string. Replies are assembled with the byte helpers from dns_message.h. Each case
 * changes one feature, such as the identifier, the flags, a record type, name compression or where
 * the bytes end.
 */
#include "exception/report/net/mx_reply.h"

#include <gtest/gtest.h>

#include "dns_message.h"

namespace zivovaduv {
namespace {

using namespace zivovaduv::test;

TEST(MXQuery, WritesTheDomainAsLabelsUnderTheFixedHeader) {
    // The 12-byte header holds the id "AA", flags 0x0100 (recursion desired), one question and no
    // other records. The labels, the root byte, type 15 (MX) and class 1 follow.
    const std::string expected = std::string("AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12) +
                                 "\x07"
                                 "example"
                                 "\x04"
                                 "test" +
                                 std::string("\0\0\x0f\0\x01", 5);
    EXPECT_EQ(BuildMXQuery("example.test"), expected);
    // A single trailing dot is accepted and gives the same query.
    EXPECT_EQ(BuildMXQuery("example.test."), expected);
}

TEST(MXQuery, RefusesNamesThatAreNotLabels) {
    // An empty name, a lone dot, empty labels, a 64-byte label and a 254-byte name are each
    // refused with an empty string. The check after the loop shows that a 63-byte label is still
    // accepted.
    for (const std::string& domain : std::vector<std::string>{
             "", ".", "a..b", ".a", std::string(64, 'x') + ".test", std::string(254, 'x')}) {
        EXPECT_EQ(BuildMXQuery(domain), "") << domain;
    }
    EXPECT_NE(BuildMXQuery(std::string(63, 'x') + ".test"), "");
}

struct ReplyCase {
    const char* name;
    std::string reply;
    std::string host;
};

std::vector<ReplyCase> ReplyCases() {
    // Flags 0x8180 mark a response with recursion desired and available and a status of zero.
    const std::string head = Header(0x8180, 1) + Question("example.test");
    const std::string twoAnswers = Header(0x8180, 2) + Question("example.test");
    // The owner is a pointer to the question's name, and the exchange is the label "mail" followed
    // by the same pointer, so it reads as mail.example.test.
    const std::string mx = Record(kToQuestion, 15,
                                  MXData(10,
                                         "\x04"
                                         "mail" +
                                             kToQuestion));
    std::string loop = Header(0x8180, 1) + Question("example.test");
    // The exchange name points at itself.
    const std::size_t exchangeAt = loop.size() + 2 + 10 + 2;
    loop += Record(kToQuestion, 15,
                   MXData(10, std::string{static_cast<char>(0xC0), static_cast<char>(exchangeAt)}));
    return {
        {"pointer owner, partly compressed exchange", head + mx, "mail.example.test"},
        {"lowest preference of two wins",
         twoAnswers + Record(kToQuestion, 15, MXData(20, Labels("backup.example.test"))) +
             Record(kToQuestion, 15, MXData(10, Labels("mx1.example.test"))),
         "mx1.example.test"},
        {"a CNAME before the MX is passed over",
         twoAnswers + Record(kToQuestion, 5, Labels("alias.example.test")) +
             Record(Labels("alias.example.test"), 15, MXData(5, Labels("mx.example.test"))),
         "mx.example.test"},
        {"another query's identifier", Header(0x8180, 1, "AB") + Question("example.test") + mx, ""},
        {"not a response", Header(0x0100, 1) + Question("example.test") + mx, ""},
        {"name error status", Header(0x8183, 1) + Question("example.test") + mx, ""},
        {"no answer", Header(0x8180, 0) + Question("example.test"), ""},
        {"answer of another type only", head + Record(kToQuestion, 1, "\x7f\0\0\x01"), ""},
        {"the root as exchange (no mail)", head + Record(kToQuestion, 15, MXData(0, Labels(""))),
         ""},
        {"label running past the end", head + Record(kToQuestion, 15, MXData(10, "\x3fmail")), ""},
        {"data length past the end", (head + mx).substr(0, (head + mx).size() - 1), ""},
        {"exchange reaching past its record",
         head + Record(kToQuestion, 15, MXData(10, "\x04")) + "mail" + std::string(1, '\0'), ""},
        {"pointer loop", loop, ""},
        {"header cut short", std::string("AA\x81\x80", 4), ""},
        {"label with a dot inside",
         head + Record(kToQuestion, 15,
                       MXData(10,
                              "\x03"
                              "a.b" +
                                  std::string(1, '\0'))),
         ""},
    };
}

TEST(MXReply, TakesOnlyWellFormedAnswersToItsOwnQuery) {
    for (const ReplyCase& c : ReplyCases()) {
        // The case name is printed with any mismatch.
        EXPECT_EQ(ParseMXReply(c.reply), c.host) << c.name;
    }
}

}  // namespace
}  // namespace zivovaduv
