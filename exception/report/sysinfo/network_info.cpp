/*
 * Collects the IPv4 adapters of the machine and turns them into the report's six network texts.
 * ReadNetworkAdapters walks the interface list. It takes each adapter's gateway from the
 * routing-table text through FindDefaultGateway, the name servers from resolv.conf through
 * FindNameServers and the DHCP flag from HasLease. Every file is reached through the system-source
 * root, so tests can put other files in their place. FormatNetwork then formats each field per
 * adapter and joins them, and GetNetworkTexts wraps both so that a failure yields empty texts.
 */
#include "exception/report/sysinfo/network_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <sstream>

#include "exception/report/sysinfo/system_formats.h"
#include "exception/report/sysinfo/system_sources.h"

namespace zivovaduv {

namespace {

// Only IPv4 addresses are converted; a null pointer (getifaddrs may give one for the netmask) or
// another family yields 0, the report's "none".
std::uint32_t HostOrder(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return 0;
    }
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// True when any of three lease traces exists: a systemd-networkd lease named by the interface
// index, a dhclient lease file or a dhclient pid file. An unknown name gives index 0, which skips
// only the first check.
bool HasLease(const TNetworkAdapter& adapter) {
    const unsigned index = if_nametoindex(adapter.Name.c_str());
    return (index != 0 &&
            SystemSourceExists("/run/systemd/netif/leases/" + std::to_string(index))) ||
           SystemSourceExists("/var/lib/dhcp/dhclient." + adapter.Name + ".leases") ||
           SystemSourceExists("/run/dhclient." + adapter.Name + ".pid");
}

}  // namespace

TNetworkTexts FormatNetwork(const std::vector<TNetworkAdapter>& adapters) {
    std::vector<std::string> address, mask, gateway, dns1, dns2, dhcp;
    for (const TNetworkAdapter& adapter : adapters) {
        address.push_back(FormatIPAddress(adapter.Address));
        mask.push_back(FormatIPAddress(adapter.Mask));
        gateway.push_back(FormatIPAddress(adapter.Gateway));
        dns1.push_back(FormatIPAddress(adapter.DNS1));
        dns2.push_back(FormatIPAddress(adapter.DNS2));
        dhcp.push_back(FormatDHCP(adapter.DHCP));
    }
    return {JoinEntries(address), JoinEntries(mask), JoinEntries(gateway),
            JoinEntries(dns1),    JoinEntries(dns2), JoinEntries(dhcp)};
}

std::uint32_t FindDefaultGateway(const std::string& routeTable, const std::string& interface) {
    std::istringstream lines(routeTable);
    std::string line;
    std::getline(lines, line);  // column headings
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        // A row matches when its interface equals the name and its destination is 0, the default
        // route. On a little-endian machine the gateway field "0102A8C0" parses to 0x0102A8C0, and
        // ntohl turns it into 0xC0A80201, printed as 192.168.002.001.
        if (fields >> name >> destination >> gateway && name == interface &&
            std::strtoul(destination.c_str(), nullptr, 16) == 0) {
            // The kernel writes the address in memory order, which is network order.
            return ntohl(static_cast<std::uint32_t>(std::strtoul(gateway.c_str(), nullptr, 16)));
        }
    }
    // No default route for that interface, or an empty table, gives 0.
    return 0;
}

std::vector<std::uint32_t> FindNameServers(const std::string& resolvConf) {
    std::vector<std::uint32_t> servers;
    std::istringstream lines(resolvConf);
    std::string line;
    // Stops after two servers. Lines whose first word is not "nameserver" (comments, search lines)
    // are skipped, and so are lines whose value is not an IPv4 address, such as an IPv6 server.
    while (servers.size() < 2 && std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string keyword, value;
        in_addr address{};
        if (fields >> keyword >> value && keyword == "nameserver" &&
            inet_pton(AF_INET, value.c_str(), &address) == 1) {
            servers.push_back(ntohl(address.s_addr));
        }
    }
    return servers;
}

std::vector<TNetworkAdapter> ReadNetworkAdapters() {
    std::vector<TNetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    // When the interface list cannot be had the result is empty and there is nothing to free.
    if (getifaddrs(&list) != 0) {
        return adapters;
    }
    // Both files are read once for all adapters, and every adapter gets the same two name servers.
    // A missing file becomes empty text, so gateways and name servers fall to 0.
    const std::string routes = ReadSystemSource("/proc/net/route").value_or("");
    const std::vector<std::uint32_t> servers =
        FindNameServers(ReadSystemSource("/etc/resolv.conf").value_or(""));
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs gives one entry per address, so only IPv4 entries of interfaces that are up
        // and not loopback pass. An interface with several IPv4 addresses yields one adapter for
        // each.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        TNetworkAdapter adapter;
        adapter.Name = entry->ifa_name;
        adapter.Address = HostOrder(entry->ifa_addr);
        adapter.Mask = HostOrder(entry->ifa_netmask);
        adapter.Gateway = FindDefaultGateway(routes, adapter.Name);
        adapter.DNS1 = servers.size() > 0 ? servers[0] : 0;
        adapter.DNS2 = servers.size() > 1 ? servers[1] : 0;
        adapter.DHCP = HasLease(adapter);
        adapters.push_back(adapter);
    }
    // The list is freed only after the loop, since the adapter names are copied out of it.
    freeifaddrs(list);
    return adapters;
}

TNetworkTexts GetNetworkTexts() {
    try {
        return FormatNetwork(ReadNetworkAdapters());
    } catch (...) {
        // Any exception from reading or formatting gives six empty texts.
        return {};
    }
}

}  // namespace zivovaduv
