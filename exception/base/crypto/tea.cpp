/*
 * Implements the block cipher declared in tea.h and its chained buffer mode. TEASetKey derives the
 * four key words from an MD5 digest, and the block routines run 32 rounds over two big-endian
 * words. The buffer routines chain whole blocks from an all-0xFF vector and hand any short tail to
 * XorTail.
 */
#include "exception/base/crypto/tea.h"

#include <cstring>

#include "exception/base/crypto/md5.h"

namespace zivovaduv {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr int kRounds = 32;

// Byte 0 is the most significant; WriteBigEndian below is its exact inverse.
std::uint32_t ReadBigEndian(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

void WriteBigEndian(std::uint32_t value, std::uint8_t* bytes) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

// Both halves use this function: y with K0 and K1, and z with K2 and K3.
std::uint32_t Mix(std::uint32_t word, std::uint32_t sum, std::uint32_t first,
                  std::uint32_t second) {
    return (word << 4) + (word ^ first) + ((word >> 5) ^ sum) + second;
}

using Block = std::array<std::uint8_t, kTEABlockSize>;

Block InitialVector() {
    Block vector;
    vector.fill(0xFF);
    return vector;
}

// The tail after the last whole block is XORed with the enciphered chaining vector, both ways.
void XorTail(const TEAKey& key, Block& vector, const std::uint8_t* source, std::uint8_t* dest,
             std::size_t length) {
    // The vector is enciphered on both sides, never deciphered, so the same call undoes itself;
    // memmove lets dest be the source.
    TEAEncryptBlock(key, vector.data(), vector.data());
    std::memmove(dest, source, length);
    XorBuffer(dest, vector.data(), length);
}

}  // namespace

void TEASetKey(TEAKey& key, std::string_view passPhrase) {
    const TMD5Digest digest = MD5Digest(passPhrase.data(), passPhrase.size());
    for (int i = 0; i < 4; ++i) {
        key.K[i] = ReadBigEndian(digest.data() + 4 * i);
    }
}

void TEAEncryptBlock(const TEAKey& key, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t y = ReadBigEndian(in);
    std::uint32_t z = ReadBigEndian(in + 4);
    std::uint32_t sum = 0;
    for (int round = 0; round < kRounds; ++round) {
        // sum grows by kDelta before each round and reaches kDelta*32 modulo 2^32 after the last
        // one, which is where decryption starts.
        sum += kDelta;
        y += Mix(z, sum, key.K[0], key.K[1]);
        z += Mix(y, sum, key.K[2], key.K[3]);
    }
    WriteBigEndian(y, out);
    WriteBigEndian(z, out + 4);
}

void TEADecryptBlock(const TEAKey& key, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t y = ReadBigEndian(in);
    std::uint32_t z = ReadBigEndian(in + 4);
    std::uint32_t sum = kDelta * kRounds;
    for (int round = 0; round < kRounds; ++round) {
        // Rounds are undone in reverse: z was updated after y in each round, so z is restored
        // first, using sum before it is lowered.
        z -= Mix(y, sum, key.K[2], key.K[3]);
        y -= Mix(z, sum, key.K[0], key.K[1]);
        sum -= kDelta;
    }
    WriteBigEndian(y, out);
    WriteBigEndian(z, out + 4);
}

void TEAEncryptBuffer(const TEAKey& key, const void* source, void* dest, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(dest);
    Block vector = InitialVector();
    std::size_t done = 0;
    for (; length - done >= kTEABlockSize; done += kTEABlockSize) {
        Block block;
        // Copying the plaintext first lets out equal in; the XOR with the previous cipher block,
        // or with the initial vector, is the chaining step.
        std::memcpy(block.data(), in + done, kTEABlockSize);
        XorBuffer(block.data(), vector.data(), kTEABlockSize);
        TEAEncryptBlock(key, block.data(), out + done);
        // The cipher block just written becomes the vector for the next block and for the tail.
        std::memcpy(vector.data(), out + done, kTEABlockSize);
    }
    // For example, length 20 chains two blocks and XORs the last 4 bytes with the enciphered
    // second cipher block; length 5 has no whole block and uses the enciphered initial vector.
    if (done < length) {
        XorTail(key, vector, in + done, out + done, length - done);
    }
}

void TEADecryptBuffer(const TEAKey& key, const void* source, void* dest, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(dest);
    Block vector = InitialVector();
    std::size_t done = 0;
    for (; length - done >= kTEABlockSize; done += kTEABlockSize) {
        // Saved before the destination, which may be the source, is overwritten.
        Block cipher;
        std::memcpy(cipher.data(), in + done, kTEABlockSize);
        TEADecryptBlock(key, cipher.data(), out + done);
        XorBuffer(out + done, vector.data(), kTEABlockSize);
        // The saved cipher block, not the plaintext, chains to the next block, which matches
        // encryption.
        vector = cipher;
    }
    if (done < length) {
        XorTail(key, vector, in + done, out + done, length - done);
    }
}

void XorBuffer(void* dest, const void* source, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(dest);
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] ^= in[i];
    }
}

}  // namespace zivovaduv
