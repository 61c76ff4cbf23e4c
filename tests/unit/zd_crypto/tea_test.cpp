/*
 * Checks the TEA routines. The key comes from the MD5 of a pass phrase, and the block routines
 * follow a separately written round function and invert each other. The buffer routines chain
 * whole blocks from a starting vector of eight 0xFF bytes and XOR any tail, in place or between
 * two buffers. XorBuffer is checked on its own.
 */
#include "exception/base/crypto/tea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exception/base/crypto/md5.h"

namespace zivovaduv {
namespace {

using Block = std::array<std::uint8_t, 8>;

// The round function as the cipher is defined, written out separately from the code under test:
// 32 rounds, delta 0x9E3779B9, words taken big-endian.
Block ReferenceEncrypt(const std::uint32_t k[4], const Block& block) {
    // y is the first four bytes as a big-endian word, z the last four.
    std::uint32_t y = std::uint32_t(block[0]) << 24 | std::uint32_t(block[1]) << 16 |
                      std::uint32_t(block[2]) << 8 | block[3];
    std::uint32_t z = std::uint32_t(block[4]) << 24 | std::uint32_t(block[5]) << 16 |
                      std::uint32_t(block[6]) << 8 | block[7];
    std::uint32_t sum = 0;
    for (int round = 0; round < 32; ++round) {
        // sum grows by the delta before each round, so round n uses n deltas.
        sum = sum + 0x9E3779B9u;
        y = y + ((z << 4) + (z ^ k[0]) + ((z >> 5) ^ sum) + k[1]);
        // z is updated from the y of this same round, with the second pair of key words.
        z = z + ((y << 4) + (y ^ k[2]) + ((y >> 5) ^ sum) + k[3]);
    }
    return {std::uint8_t(y >> 24), std::uint8_t(y >> 16), std::uint8_t(y >> 8), std::uint8_t(y),
            std::uint8_t(z >> 24), std::uint8_t(z >> 16), std::uint8_t(z >> 8), std::uint8_t(z)};
}

// Keeps the low eight bits of each draw; a fixed seed gives the same bytes on every run.
std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

TEST(TEASetKey, ReadsTheMD5OfThePassPhraseAsBigEndianWords) {
    // The empty phrase and bytes outside ASCII are covered too; copying into a std::string makes
    // size() the byte count passed to MD5Digest.
    for (const std::string phrase : {"", "ZivovaDuv", "senha secreta \xE7\xE3o"}) {
        TEAKey key;
        TEASetKey(key, phrase);
        const TMD5Digest d = MD5Digest(phrase.data(), phrase.size());
        // Word i is digest bytes 4i to 4i+3, with the first of them as the highest byte.
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t expected = std::uint32_t(d[4 * i]) << 24 |
                                           std::uint32_t(d[4 * i + 1]) << 16 |
                                           std::uint32_t(d[4 * i + 2]) << 8 | d[4 * i + 3];
            EXPECT_EQ(key.K[i], expected) << '"' << phrase << "\" word " << i;
        }
    }
}

TEST(TEAEncryptBlock, FollowsTheRoundFunctionAndDecryptInvertsIt) {
    // The fixed seed repeats the 200 keys and blocks on every run, and ASSERT stops at the first
    // trial that differs.
    std::mt19937 random(1116);
    for (int trial = 0; trial < 200; ++trial) {
        TEAKey key;
        for (auto& word : key.K) {
            word = random();
        }
        Block plain;
        for (auto& byte : plain) {
            byte = static_cast<std::uint8_t>(random());
        }
        Block cipher;
        TEAEncryptBlock(key, plain.data(), cipher.data());
        ASSERT_EQ(cipher, ReferenceEncrypt(key.K.data(), plain)) << "trial " << trial;

        Block back = cipher;
        // Source and destination are the same block, so decrypting in place is covered.
        TEADecryptBlock(key, back.data(), back.data());
        ASSERT_EQ(back, plain) << "trial " << trial;
    }
}

TEST(TEADecryptBuffer, InvertsEncryptionForEveryTailLength) {
    std::mt19937 random(5116);
    TEAKey key;
    TEASetKey(key, "chave");
    // 0 to 40 bytes cover the empty buffer, buffers shorter than a block, whole blocks, and every
    // tail of 1 to 7 bytes after several blocks.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::vector<std::uint8_t> plain = RandomBytes(random, length);
        std::vector<std::uint8_t> cipher(length);
        TEAEncryptBuffer(key, plain.data(), cipher.data(), length);
        // Only outputs of four bytes or more are compared against the input.
        if (length >= 4) {
            EXPECT_NE(cipher, plain) << length;
        }

        std::vector<std::uint8_t> separate(length);
        TEADecryptBuffer(key, cipher.data(), separate.data(), length);
        EXPECT_EQ(separate, plain) << length << " bytes, separate buffers";

        std::vector<std::uint8_t> inPlace = cipher;
        TEADecryptBuffer(key, inPlace.data(), inPlace.data(), length);
        EXPECT_EQ(inPlace, plain) << length << " bytes, in place";

        // Encrypting in place must give the same bytes as encrypting into a separate buffer.
        std::vector<std::uint8_t> encryptedInPlace = plain;
        TEAEncryptBuffer(key, encryptedInPlace.data(), encryptedInPlace.data(), length);
        EXPECT_EQ(encryptedInPlace, cipher) << length << " bytes, encrypted in place";
    }
}

// Expected plaintext built from the block routines, which the test above ties to the round
// function: whole blocks chain on the previous ciphertext block starting from eight 0xFF
// bytes, and the tail is XORed with the enciphered last chaining vector.
TEST(TEADecryptBuffer, ChainsBlocksAndXorsTheTail) {
    std::mt19937 random(42);
    TEAKey key;
    TEASetKey(key, "outra chave");
    const Block ones = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

    // A zero-length call on an empty vector, whose data() may be null; there is no output to
    // check.
    std::vector<std::uint8_t> none;
    TEADecryptBuffer(key, none.data(), none.data(), 0);

    // Five bytes make no whole block, so all of them are tail and each is XORed with the
    // enciphered starting vector.
    const std::vector<std::uint8_t> five = RandomBytes(random, 5);
    std::vector<std::uint8_t> fivePlain(5);
    TEADecryptBuffer(key, five.data(), fivePlain.data(), 5);
    Block pad;
    TEAEncryptBlock(key, ones.data(), pad.data());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fivePlain[i], five[i] ^ pad[i]) << "byte " << i;
    }

    // 19 bytes are two whole blocks and a 3-byte tail.
    const std::vector<std::uint8_t> cipher = RandomBytes(random, 19);
    std::vector<std::uint8_t> plain(19);
    TEADecryptBuffer(key, cipher.data(), plain.data(), 19);
    Block first, second, tailPad;
    // Block 0 is decrypted and XORed with the 0xFF vector, and block 1 is decrypted and XORed with
    // ciphertext block 0. The tail is XORed with the encryption, not the decryption, of ciphertext
    // block 1.
    TEADecryptBlock(key, cipher.data(), first.data());
    TEADecryptBlock(key, cipher.data() + 8, second.data());
    TEAEncryptBlock(key, cipher.data() + 8, tailPad.data());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plain[i], first[i] ^ 0xFF) << "byte " << i;
        EXPECT_EQ(plain[8 + i], second[i] ^ cipher[i]) << "byte " << 8 + i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plain[16 + i], cipher[16 + i] ^ tailPad[i]) << "byte " << 16 + i;
    }
}

// Only the first three bytes change: 0x5A XOR 0xA5 gives 0xFF, and the fourth byte 0x12 stays.
TEST(XorBuffer, XorsTheSourceIntoTheDestination) {
    std::uint8_t dest[] = {0x00, 0xFF, 0x5A, 0x12};
    const std::uint8_t source[] = {0xFF, 0xFF, 0xA5, 0x34};
    XorBuffer(dest, source, 3);
    const std::uint8_t expected[] = {0xFF, 0x00, 0xFF, 0x12};
    EXPECT_EQ(std::memcmp(dest, expected, sizeof expected), 0);
}

}  // namespace
}  // namespace zivovaduv
