#pragma once

#include <string>
#include <string_view>

namespace zivovaduv {

// The MX query for Domain as one UDP datagram: identifier "AA", recursion desired, one
// question of type MX, class IN. Empty when the domain cannot be written as DNS labels (an
// empty label, a label past 63 bytes, a name past 253).
std::string BuildMXQuery(std::string_view domain);

// The exchange host of lowest preference in a reply to BuildMXQuery, as a dotted name;
// empty when the reply is not the answer to that query, reports an error, holds no MX
// record, or breaks any bound. Compression pointers are followed a bounded number of times.
std::string ParseMXReply(std::string_view reply);

}  // namespace zivovaduv
