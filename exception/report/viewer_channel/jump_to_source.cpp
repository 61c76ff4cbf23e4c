/*
 * Builds the 376-byte jump-to-source record and sends it. Names go into fixed 90-byte fields,
 * numbers are written least significant byte first, and the same record goes to each of four
 * abstract-namespace datagram sockets, counting the ones that took it.
 */
#include "exception/report/viewer_channel/jump_to_source.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace zivovaduv {

namespace {

// The record starts zeroed and at most 89 bytes are copied, so each name is cut to 89 characters
// and always ends with a zero byte.
constexpr std::size_t kNameField = 90;

void PutName(TJumpToSourceRecord& record, std::size_t offset, std::string_view name) {
    std::memcpy(record.data() + offset, name.data(), std::min(name.size(), kNameField - 1));
}

// Byte order is fixed by shifting, independent of the host's order.
void PutInt32(TJumpToSourceRecord& record, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Reads digits only up to the first non-digit and saturates at INT32_MAX. For example, "abc" gives
// 0 with any false, and "99999999999" gives 2147483647.
std::int32_t LeadingNumber(std::string_view text, bool& any) {
    std::int64_t number = 0;
    any = false;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        any = true;
        number = std::min<std::int64_t>(number * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace

void ParseCallStackLine(std::string_view column, std::int32_t& line, std::int32_t& offset) {
    bool any = false;
    line = LeadingNumber(column, any);
    offset = -1;
    const std::size_t bracket = column.find('[');
    if (bracket != std::string_view::npos) {
        const std::int32_t number = LeadingNumber(column.substr(bracket + 1), any);
        if (any) {
            offset = number;
        }
    }
}

TJumpToSourceRecord BuildJumpToSourceRecord(const TJumpToSource& jump) {
    // The first 90 bytes are never written and stay zero.
    TJumpToSourceRecord record{};
    PutName(record, 90, jump.Unit);
    PutName(record, 180, jump.ClassName);
    PutName(record, 270, jump.Procedure);
    PutInt32(record, 360, static_cast<std::uint32_t>(jump.Line));
    PutInt32(record, 364, static_cast<std::uint32_t>(jump.Offset));
    // The 64-bit link time is split into its low half at 368 and its high half at 372.
    PutInt32(record, 368, static_cast<std::uint32_t>(jump.LinkTime & 0xFFFFFFFFU));
    PutInt32(record, 372, static_cast<std::uint32_t>(jump.LinkTime >> 32));
    return record;
}

int SendJumpToSource(const TJumpToSourceRecord& record) {
    int written = 0;
    for (int slot = 0; slot < 4; ++slot) {
        // A slot whose socket cannot be created is skipped and not counted.
        const int handle = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (handle < 0) {
            continue;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "ZivovaDuv" + std::to_string(slot);
        // sun_path[0] stays zero from value-initialisation, which places the name in the abstract
        // namespace. The length covers that zero byte plus the name, with no terminator, because
        // abstract names are delimited by length.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        // MSG_DONTWAIT keeps a full or missing receiver from blocking the sender. Only a datagram
        // sent whole counts as written.
        if (::sendto(handle, record.data(), record.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&address),
                     length) == static_cast<ssize_t>(record.size())) {
            ++written;
        }
        ::close(handle);
    }
    return written;
}

}  // namespace zivovaduv
