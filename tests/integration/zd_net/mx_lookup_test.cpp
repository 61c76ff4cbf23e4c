#include "exception/report/net/mx_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "exception/report/net/client_socket.h"
#include "exception/report/net/dns_servers.h"
#include "exception/report/net/mx_reply.h"
#include "scripted_peers.h"
#include "tests/support/spawned_peer.h"
#include "tests/unit/zd_net/dns_message.h"

namespace zivovaduv {
namespace {

using namespace zivovaduv::test;

// Points the lookup at loopback only: the system's list is one server, 127.0.0.1, and the
// fallback is 127.0.0.1 too, both on Port.
class MXLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_net_resolv_XXXXXX";
        // mkstemp creates and opens the file; only its name is kept, so the handle is closed at
        // once and the file is written through an ofstream.
        close(mkstemp(pattern));
        resolvConf = pattern;
        // The temporary ofstream closes at the end of this statement, so the line is on disk
        // before any lookup reads the file.
        std::ofstream(resolvConf) << "nameserver 127.0.0.1\n";
        DNSSettings().ResolvConf = resolvConf;
        DNSSettings().FallbackServer = "127.0.0.1";
    }
    void UseServersOn(std::uint16_t port) { DNSSettings().Port = port; }
    void TearDown() override {
        unlink(resolvConf.c_str());
        // Resets every DNS setting, so the next test inherits neither this port nor this file.
        DNSSettings() = {};
    }

    std::string resolvConf;
};

// A success reads "found " plus the exchange, so it can never equal a not-found message.
std::string NotFoundOf(std::string_view address, std::uint32_t timeoutMs) {
    try {
        return "found " + ResolveMXRecord(address, timeoutMs);
    } catch (const EZivovaDuvSocketError& error) {
        return error.Message();
    }
}

TEST_F(MXLookup, DnsmasqNamesTheExchangeOfLowestPreference) {
    const velkoran::test::ReservedLoopbackPort reserved;
    const std::uint16_t port = reserved.Port();
    // dnsmasq runs in the foreground with no config, resolver or hosts file, so it answers only
    // the two MX records given; mx1 (10) is listed after backup (20), so list order alone cannot
    // give the expected answer.
    velkoran::test::SpawnedPeer dnsmasq(
        {"dnsmasq", "-k", "--conf-file=/dev/null", "--port=" + std::to_string(port),
         "--listen-address=127.0.0.1", "--bind-interfaces", "--no-resolv", "--no-hosts",
         "--pid-file=", "--log-facility=-", "--mx-host=example.test,backup.example.test,20",
         "--mx-host=example.test,mx1.example.test,10"});
    // Lookups start only after dnsmasq has logged that it started.
    ASSERT_TRUE(dnsmasq.WaitForLine("started"));
    UseServersOn(port);

    // A mail address and a bare domain both resolve by the domain after the at sign.
    EXPECT_EQ(ResolveMXRecord("support@example.test", 3000), "mx1.example.test");
    EXPECT_EQ(ResolveMXRecord("example.test", 3000), "mx1.example.test");
    EXPECT_EQ(NotFoundOf("someone@unknown.test", 600),
              "Cannot resolve the \"unknown.test\" MX record.");
}

TEST_F(MXLookup, BadRepliesCountAsNotFoundAndEveryServerIsAskedThreeTimes) {
    const std::string question = Question("example.test");
    const std::string good = Header(0x8180, 1) + question +
                             Record(kToQuestion, 15, MXData(10, Labels("mx.example.test")));
    std::string loop = Header(0x8180, 1) + question;
    // The MX data is a compression pointer whose offset comes from the reply's own size, so it
    // points back inside this same record instead of reaching the end of a name.
    loop += Record(kToQuestion, 15, MXData(10, {'\xC0', static_cast<char>(loop.size() + 14)}));
    struct Case {
        const char* name;
        std::string reply;
    };
    for (const Case& c :
         {Case{"label past the end",
               Header(0x8180, 1) + question + Record(kToQuestion, 15, MXData(10, "\x3fmx"))},
          Case{"looping pointer", loop}, Case{"another identifier", "AB" + good.substr(2)},
          Case{"silence", ""}}) {
        ScriptedUDPResponder responder([&](const std::string&, int) { return c.reply; });
        UseServersOn(responder.Port());
        EXPECT_EQ(NotFoundOf("a@example.test", 150),
                  "Cannot resolve the \"example.test\" MX record.")
            << c.name;
        // Six queries: three attempts at each of the two servers, the resolver file's and the
        // fallback, both on this port.
        EXPECT_EQ(responder.Queries(), 6) << c.name;
    }

    // A bad reply ends only its attempt; the next one may still find the host.
    ScriptedUDPResponder flaky([&](const std::string& query, int index) {
        EXPECT_EQ(query, BuildMXQuery("example.test"));
        // The first reply loops and the second is good; two queries in all show the lookup stops
        // at the first good answer.
        return index == 0 ? loop : good;
    });
    UseServersOn(flaky.Port());
    EXPECT_EQ(ResolveMXRecord("a@example.test", 150), "mx.example.test");
    EXPECT_EQ(flaky.Queries(), 2);
}

// A server the system cannot even send to (the loopback broadcast address refuses a plain
// socket) is one more that did not answer: the fallback is still asked.
TEST_F(MXLookup, AServerOutOfReachLeavesTheOthersToAsk) {
    std::ofstream(resolvConf) << "nameserver 127.255.255.255\n";
    const std::string question = Question("example.test");
    ScriptedUDPResponder fallback([&](const std::string&, int) {
        return Header(0x8180, 1) + question +
               Record(kToQuestion, 15, MXData(10, Labels("mx.example.test")));
    });
    UseServersOn(fallback.Port());
    EXPECT_EQ(ResolveMXRecord("a@example.test", 300), "mx.example.test");
    // One query only: the fallback answers its first attempt.
    EXPECT_EQ(fallback.Queries(), 1);
}

TEST_F(MXLookup, ADomainThatIsNoNameIsNotAsked) {
    ScriptedUDPResponder responder([](const std::string&, int) { return std::string(); });
    UseServersOn(responder.Port());
    // A domain with an empty label is refused before any query goes out, yet it is reported with
    // the same not-found message.
    EXPECT_EQ(NotFoundOf("a@bad..domain", 150), "Cannot resolve the \"bad..domain\" MX record.");
    EXPECT_EQ(responder.Queries(), 0);
}

}  // namespace
}  // namespace zivovaduv
