#include <cstdint>
#include <cstdlib>
#include <string>

#include "exception/report/net/mx_reply.h"

// Any datagram parses without reading outside it or hanging, and a host it names is a
// well-formed name: one the query builder takes again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const std::string host = zivovaduv::ParseMXReply(reply);
    if (!host.empty() && zivovaduv::BuildMXQuery(host).empty()) {
        std::abort();
    }
    return 0;
}
