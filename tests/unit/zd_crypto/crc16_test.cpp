/*
 * Checks CRC16 against the XMODEM check values, from the empty text (0x0000) and "123456789"
 * (0x31C3) up to all 256 byte values in ascending order.
 */
#include "exception/base/crypto/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace zivovaduv {
namespace {

TEST(CRC16, MatchesTheXmodemCheckValues) {
    std::string allBytes;
    for (int value = 0; value < 256; ++value) {
        allBytes += static_cast<char>(value);
    }
    const struct {
        std::string text;
        std::uint16_t crc;
    } cases[] = {
        {"", 0x0000},
        {"abc", 0x9DD6},
        {"123456789", 0x31C3},
        {"A", 0x58E5},
        // Bytes above 0x7F must index the table as unsigned values.
        {std::string("\xFF\x80\x00\x7F", 4), 0xFF81},
        {allBytes, 0x7E55},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRC16(c.text), c.crc) << "text of " << c.text.size() << " bytes";
    }
}

}  // namespace
}  // namespace zivovaduv
