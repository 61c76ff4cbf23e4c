/*
 * Checks the fixed 376-byte record that BuildJumpToSourceRecord lays out and the parsing of a call
 * stack's line column. It also checks that SendJumpToSource reaches an abstract Unix datagram name
 * only once something is bound to it.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "exception/report/viewer_channel/jump_to_source.h"
#include "tests/support/private_network.h"

namespace zivovaduv {
namespace {

// Reads four bytes as a little-endian signed integer, with byte offset+3 the most significant, so
// the checks hold whatever the host's byte order.
std::int32_t Int32At(const TJumpToSourceRecord& record, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(record[offset + i]);
    }
    return static_cast<std::int32_t>(value);
}

TEST(JumpToSource, RecordLayout) {
    TJumpToSource jump;
    jump.Unit = "OrderScreen";
    jump.ClassName = "TOrderForm";
    jump.Procedure = std::string(200, 'p');  // cut to fit its field with its terminating zero
    jump.Line = 120;
    jump.Offset = -1;
    jump.LinkTime = 0x40E5F3A1'12345678ULL;
    const TJumpToSourceRecord record = BuildJumpToSourceRecord(jump);
    static_assert(sizeof(record) == 376);
    // Layout: 90 zero bytes, then 90-byte text fields at 90, 180 and 270, then four 32-bit
    // integers at 360 to 372, ending at 376; the 64-bit LinkTime goes low word first.
    EXPECT_EQ(std::string(record.data(), 90), std::string(90, '\0'));
    EXPECT_STREQ(record.data() + 90, "OrderScreen");
    EXPECT_STREQ(record.data() + 180, "TOrderForm");
    // The 200-character procedure is cut to 89 characters so that its terminating zero fits the
    // 90-byte field.
    EXPECT_EQ(std::strlen(record.data() + 270), 89u);
    EXPECT_EQ(Int32At(record, 360), 120);
    EXPECT_EQ(Int32At(record, 364), -1);
    EXPECT_EQ(static_cast<std::uint32_t>(Int32At(record, 368)), 0x12345678U);
    EXPECT_EQ(static_cast<std::uint32_t>(Int32At(record, 372)), 0x40E5F3A1U);
}

TEST(JumpToSource, LineColumn) {
    struct Case {
        const char* Column;
        std::int32_t Line;
        std::int32_t Offset;
    };
    for (const Case& c : {Case{"120[4]", 120, 4}, Case{"120", 120, -1}, Case{"7[]", 7, -1},
                          Case{"", 0, -1}, Case{"33[0x]", 33, 0}}) {
        std::int32_t line = -5;
        std::int32_t offset = -5;
        ParseCallStackLine(c.Column, line, offset);
        EXPECT_EQ(line, c.Line) << c.Column;
        EXPECT_EQ(offset, c.Offset) << c.Column;
    }
}

TEST(JumpToSource, GoesToBoundSlotsOnly) {
    TJumpToSource jump;
    jump.Unit = "Main";
    jump.Line = 9;
    const TJumpToSourceRecord record = BuildJumpToSourceRecord(jump);
    velkoran::testing::EnterPrivateNetwork();
    // Inside the private network nothing is bound yet, so the send reaches no one and returns 0.
    EXPECT_EQ(SendJumpToSource(record), 0);

    const int slot = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const char name[] = "ZivovaDuv2";
    // sun_path[0] stays zero from the value-initialisation, which makes the name abstract; the
    // length counts that zero plus the 10 name characters, which is what sizeof(name), 11, gives.
    std::memcpy(address.sun_path + 1, name, sizeof(name) - 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + sizeof(name));
    ASSERT_EQ(::bind(slot, reinterpret_cast<sockaddr*>(&address), length), 0)
        << std::strerror(errno);
    EXPECT_EQ(SendJumpToSource(record), 1);
    char received[512];
    // MSG_DONTWAIT keeps the test from blocking if no datagram came; the record must arrive as one
    // 376-byte datagram.
    EXPECT_EQ(::recv(slot, received, sizeof(received), MSG_DONTWAIT), 376);
    EXPECT_EQ(std::memcmp(received, record.data(), 376), 0);
    ::close(slot);
}

}  // namespace
}  // namespace zivovaduv
