#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The "Network" values of the report: one entry per IPv4 network adapter that is up (the
// loopback left out), in the order the system lists them, joined by " - ".
namespace zivovaduv {

// Addresses as host-order numbers; 0 stands for none.
struct TNetworkAdapter {
    std::string Name;
    std::uint32_t Address = 0;
    std::uint32_t Mask = 0;
    std::uint32_t Gateway = 0;
    std::uint32_t DNS1 = 0;
    std::uint32_t DNS2 = 0;
    bool DHCP = false;
};

struct TNetworkTexts {
    std::string IPAddress;
    std::string Submask;
    std::string Gateway;
    std::string DNS1;
    std::string DNS2;
    std::string DHCP;
};

TNetworkTexts FormatNetwork(const std::vector<TNetworkAdapter>& adapters);

// The adapters of this machine: addresses from the interfaces, the gateway from the routing
// table, the name servers from resolv.conf, DHCP when a lease file names the adapter.
std::vector<TNetworkAdapter> ReadNetworkAdapters();
// FormatNetwork of ReadNetworkAdapters; empty texts when they cannot be read.
TNetworkTexts GetNetworkTexts();

// The default gateway of each interface named in the text of /proc/net/route.
std::uint32_t FindDefaultGateway(const std::string& routeTable, const std::string& interface);
// The first two IPv4 name servers of the text of resolv.conf.
std::vector<std::uint32_t> FindNameServers(const std::string& resolvConf);

}  // namespace zivovaduv
