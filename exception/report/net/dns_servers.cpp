/*
 * Holds the lookup settings for the whole process and lists the name servers to ask, in order,
 * from the resolver configuration.
 */
#include "exception/report/net/dns_servers.h"

#include <arpa/inet.h>

#include <fstream>
#include <sstream>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

TZivovaDuvDNSSettings& DNSSettings() {
    // Never destroyed: the report of the program's leaks is sent after the static objects
    // are gone.
    static auto* settings = new TZivovaDuvDNSSettings;
    return *settings;
}

std::vector<std::string> GetDNSServers() {
    const TZivovaDuvDNSSettings& settings = DNSSettings();
    std::vector<std::string> servers;
    std::ifstream file(settings.ResolvConf);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string address;
        // A line whose first word is not "nameserver", or that has no second word, is skipped.
        if (!(words >> keyword >> address) || keyword != "nameserver") {
            continue;
        }
        address = Trim(address);
        in_addr parsed{};
        if (address != "0.0.0.0" && inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
            servers.push_back(address);
        }
    }
    // Appended even when the file cannot be opened, in which case the loop reads nothing, so the
    // list is never empty.
    servers.push_back(settings.FallbackServer);
    return servers;
}

}  // namespace zivovaduv
