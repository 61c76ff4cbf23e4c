/*
 * Finds the mail exchanger of an address's domain. It sends one UDP query to each server from
 * GetDNSServers in turn, trying each up to three times, and returns the first host that
 * ParseMXReply gets from an answer.
 */
#include "exception/report/net/mx_lookup.h"

#include "exception/report/net/client_socket.h"
#include "exception/report/net/dns_servers.h"
#include "exception/report/net/mx_reply.h"

namespace zivovaduv {

std::string ResolveMXRecord(std::string_view emailAddress, std::uint32_t timeoutMs) {
    const std::size_t at = emailAddress.find('@');
    // Text without "@" is taken whole as the domain.
    const std::string domain(at == std::string_view::npos ? emailAddress
                                                          : emailAddress.substr(at + 1));
    const std::string query = BuildMXQuery(domain);
    // Each try waits longer than the last. For example, timeoutMs 3000 gives 1050 ms, then 1150
    // ms, then 1250 ms per server.
    const std::uint32_t base = (timeoutMs + 150) / 3;
    // An empty query asks no server and ends in the error below.
    if (!query.empty()) {
        for (const std::string& server : GetDNSServers()) {
            for (std::uint32_t attempt = 0; attempt < 3; ++attempt) {
                std::string answer;
                try {
                    TZivovaDuvClientSocket socket(server, DNSSettings().Port, false,
                                                  base + 100 * attempt);
                    socket.Connect();
                    // A short send moves on to the next try with the same server.
                    if (socket.SendString(query) != query.size()) {
                        continue;
                    }
                    socket.ReadWithTimeout(answer);
                } catch (const EZivovaDuvSocketError&) {
                    // A server out of reach is one more that did not answer: the next one,
                    // and last the fallback, are still asked.
                    continue;
                }
                std::string host = ParseMXReply(answer);
                // An empty host counts as no answer, so the next try follows.
                if (!host.empty()) {
                    return host;
                }
            }
        }
    }
    // Reached only when every try with every server gave no host.
    throw EZivovaDuvSocketError("Cannot resolve the \"" + domain + "\" MX record.");
}

}  // namespace zivovaduv
