/*
 * Computes the MD5 digest of a buffer in one call. Whole 64-byte blocks go straight from the input
 * to Transform, which updates the four-word state. The remaining bytes are copied into a zeroed
 * tail with the padding and bit count, which gives one or two more blocks. The final state is then
 * written out byte by byte.
 */
#include "exception/base/crypto/md5.h"

#include <cstring>

namespace zivovaduv {

namespace {

// Per-step shift amounts and the sine-derived constants of RFC 1321, section 3.4.
constexpr std::uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Count is always between 4 and 23 here, as taken from kShift.
std::uint32_t RotateLeft(std::uint32_t value, std::uint32_t count) {
    return (value << count) | (value >> (32 - count));
}

void Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        // Input bytes form sixteen little-endian words: bytes 0..3 of the block give word 0, with
        // byte 0 lowest.
        words[i] = std::uint32_t{block[4 * i]} | std::uint32_t{block[4 * i + 1]} << 8 |
                   std::uint32_t{block[4 * i + 2]} << 16 | std::uint32_t{block[4 * i + 3]} << 24;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        std::uint32_t f;
        int word;
        // Each group of sixteen steps has its own mixing function and word order; for example,
        // step 17 uses word (5*17+1)%16 = 6, step 33 uses word (3*33+5)%16 = 8, and step 50 uses
        // word (7*50)%16 = 14.
        if (step < 16) {
            f = (b & c) | (~b & d);
            word = step;
        } else if (step < 32) {
            f = (d & b) | (~d & c);
            word = (5 * step + 1) % 16;
        } else if (step < 48) {
            f = b ^ c ^ d;
            word = (3 * step + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            word = (7 * step) % 16;
        }
        const std::uint32_t next = b + RotateLeft(a + f + kSine[step] + words[word], kShift[step]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state carried in from earlier blocks, not stored over it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

TMD5Digest MD5Digest(const void* buffer, std::size_t length) {
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    for (; length - done >= 64; done += 64) {
        Transform(state, bytes + done);
    }

    // Padding: a single 1 bit, zeros up to 56 bytes modulo 64, then the bit count.
    std::uint8_t tail[128] = {};
    const std::size_t rest = length - done;
    // Nothing is copied when no bytes are left, as with an empty input or one that is a whole
    // number of blocks.
    if (rest > 0) {
        std::memcpy(tail, bytes + done, rest);
    }
    tail[rest] = 0x80;
    // The eight-byte bit count must end a block: with 55 bytes left, 0x80 goes at 55 and the count
    // at 56..63 in one block; with 56 left, the count no longer fits and a second block is needed.
    const std::size_t tailLength = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
    for (int i = 0; i < 8; ++i) {
        tail[tailLength - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    for (std::size_t offset = 0; offset < tailLength; offset += 64) {
        Transform(state, tail + offset);
    }

    TMD5Digest digest;
    for (int i = 0; i < 16; ++i) {
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
    }
    return digest;
}

}  // namespace zivovaduv
