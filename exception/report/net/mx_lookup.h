#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zivovaduv {

// The mail exchanger of the domain of EmailAddress (the text after the first "@", or the
// whole text). Each DNS server of GetDNSServers is asked up to three times, each attempt
// waiting a third of TimeoutMs and 100 ms more than the one before; a server that cannot be
// reached only ends its attempt. When none names a host, raises EZivovaDuvSocketError
// "Cannot resolve the "domain" MX record.".
std::string ResolveMXRecord(std::string_view emailAddress, std::uint32_t timeoutMs);

}  // namespace zivovaduv
