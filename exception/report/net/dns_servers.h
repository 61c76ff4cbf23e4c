#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zivovaduv {

// Where the mail-exchanger lookup sends its queries. Set at start-up, before any report is
// sent; tests point them at servers of their own.
struct TZivovaDuvDNSSettings {
    // The resolver configuration whose "nameserver" lines name the system's servers.
    std::string ResolvConf = "/etc/resolv.conf";
    std::uint16_t Port = 53;
    // Asked last, after the system's servers: a public resolver.
    std::string FallbackServer = "9.9.9.9";
};

TZivovaDuvDNSSettings& DNSSettings();

// The system's IPv4 name servers in their order, without "0.0.0.0", then the fallback
// server. The client speaks IPv4 only, so IPv6 servers are left out.
std::vector<std::string> GetDNSServers();

}  // namespace zivovaduv
