#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "exception/report/viewer_channel/viewer_messages.h"
#include "tests/fuzz/zd_viewer_channel/socket_pair.h"

// Whatever the other end of the viewer channel sends is read without fault. The input is a
// run of datagrams, each a packet head and up to a chunk of data. Each goes to a reader in
// memory as it stands, and through a socket pair to a second reader: what the receiving side
// accepts is byte for byte what was sent, and what it refuses never reaches its reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zivovaduv;
    static TFuzzSocketPair pair;
    constexpr std::size_t kHead = sizeof(TViewerPacketHead);
    TViewerMessageReader inMemory;
    TViewerMessageReader received;
    std::size_t at = 0;
    while (size - at >= kHead) {
        TViewerPacket packet{};
        std::memcpy(&packet.Head, data + at, kHead);
        at += kHead;
        const std::size_t length =
            std::min<std::size_t>({packet.Head.Length, size - at, kViewerChunkSize});
        if (length > 0) {
            std::memcpy(packet.Data, data + at, length);
        }
        at += length;
        const std::size_t datagram = kHead + length;

        TViewerPacket inMemoryPacket = packet;
        inMemoryPacket.Head.Length = static_cast<std::uint32_t>(length);
        inMemory.Feed(inMemoryPacket);

        if (::send(pair.Ends[0], &packet, datagram, MSG_NOSIGNAL) !=
            static_cast<ssize_t>(datagram)) {
            std::abort();
        }
        TViewerPacket got{};
        switch (ReceiveViewerPacket(pair.Ends[1], got, 1000)) {
            case TViewerReceive::Ok:
                if (std::memcmp(&got, &packet, datagram) != 0) {
                    std::abort();
                }
                received.Feed(got);
                break;
            case TViewerReceive::Invalid:
                if (packet.Head.Magic == kViewerMagic &&
                    packet.Head.Version == kViewerProtocolVersion && packet.Head.Length == length) {
                    std::abort();
                }
                break;
            default:
                std::abort();
        }
    }
    return 0;
}
