/*
 * Checks MD5Digest, through its hex text, against the RFC 1321 suite, against lengths on both
 * sides of the 64-byte block boundary and against a text holding every byte value.
 */
#include "exception/base/crypto/md5.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/zd_crypto/hex.h"

namespace zivovaduv {
namespace {

using testing::Hex;

// Hashes every byte of text, embedded zero bytes included, and gives the digest as lowercase hex.
std::string DigestOf(const std::string& text) {
    return Hex(MD5Digest(text.data(), text.size()));
}

TEST(MD5Digest, PassesTheRfc1321TestSuite) {
    const struct {
        std::string text;
        std::string digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigestOf(c.text), c.digest) << '"' << c.text << '"';
    }
}

// The padding needs one extra block when fewer than nine bytes are left in the last one.
TEST(MD5Digest, PadsEveryLengthAroundTheBlockBoundary) {
    // 55 bytes plus the 0x80 marker and the 8-byte length fill one 64-byte block exactly, while 56
    // pushes the length into a second block. 63, 64 and 65 sit around the whole-block edge, and
    // 127 and 128 repeat the check one block on.
    const struct {
        std::size_t length;
        std::string digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},   {56, "3b0c8ac703f828b04c6c197006d17218"},
        {57, "652b906d60af96844ebd21b674f35e93"},   {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},   {65, "c743a45e0d2e6a95cb859adae0248435"},
        {127, "020406e1d05cdc2aa287641f7ae2cc39"},  {128, "e510683b3f5ffe4093d021808bc6ff70"},
        {1000, "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigestOf(std::string(c.length, 'a')), c.digest) << c.length << " bytes";
    }
}

// 1024 bytes, every value from 0 to 255 four times over: sixteen whole blocks, so the padding
// takes a block of its own.
TEST(MD5Digest, HashesEveryByteValue) {
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes += static_cast<char>(value);
        }
    }
    EXPECT_EQ(DigestOf(bytes), "b2ea9f7fcea831a4a63b213f41a8855b");
}

}  // namespace
}  // namespace zivovaduv
