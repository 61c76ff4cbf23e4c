#include "exception/report/net/dns_servers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace zivovaduv {
namespace {

class DNSServerList : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_net_resolv_XXXXXX";
        const int handle = mkstemp(pattern);
        close(handle);
        file = pattern;
        DNSSettings().ResolvConf = file;
        DNSSettings().FallbackServer = "127.0.0.9";
    }
    void TearDown() override {
        unlink(file.c_str());
        DNSSettings() = {};
    }
    void Write(const std::string& text) { std::ofstream(file) << text; }

    std::string file;
};

TEST_F(DNSServerList, TakesTheIPv4ServersInOrderThenTheFallback) {
    Write(
        "# written by hand\nsearch example.test\nnameserver 10.1.2.3\nnameserver ::1\n"
        "nameserver 0.0.0.0\nnameserver\t192.168.0.1  \noptions ndots:1\n");
    EXPECT_EQ(GetDNSServers(), (std::vector<std::string>{"10.1.2.3", "192.168.0.1", "127.0.0.9"}));
}

TEST_F(DNSServerList, UnsetServersLeaveOnlyTheFallback) {
    Write("nameserver 0.0.0.0\nnameserver 0.0.0.0\n");
    EXPECT_EQ(GetDNSServers(), std::vector<std::string>{"127.0.0.9"});
    // A missing file behaves like one with no usable server.
    DNSSettings().ResolvConf = file + ".missing";
    EXPECT_EQ(GetDNSServers(), std::vector<std::string>{"127.0.0.9"});
}

}  // namespace
}  // namespace zivovaduv
