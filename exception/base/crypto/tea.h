#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zivovaduv {

// The 64-bit block cipher of the stored debug data names and enciphered report content: a
// TEA-shaped Feistel network whose round function adds where TEA XORs and XORs where TEA adds.
// Blocks map to the words Y, Z big-endian. The key is passed explicitly rather than kept
// process-wide, so readers on different threads cannot disturb each other; the chaining
// vector lives only inside one buffer call.
struct TEAKey {
    std::array<std::uint32_t, 4> K{};
};

constexpr std::size_t kTEABlockSize = 8;

// K0..K3 are the MD5 digest of the pass phrase read as four big-endian words.
void TEASetKey(TEAKey& key, std::string_view passPhrase);

// In and out are eight-byte blocks and may be the same.
void TEAEncryptBlock(const TEAKey& key, const std::uint8_t* in, std::uint8_t* out);
void TEADecryptBlock(const TEAKey& key, const std::uint8_t* in, std::uint8_t* out);

// Cipher-block chaining from a vector of eight 0xFF bytes. A tail shorter than a block is
// XORed with the enciphered last chaining vector, so the text keeps its length exactly.
// Source and destination may be the same buffer.
void TEAEncryptBuffer(const TEAKey& key, const void* source, void* dest, std::size_t length);
void TEADecryptBuffer(const TEAKey& key, const void* source, void* dest, std::size_t length);

// dest[i] := dest[i] XOR source[i] for count bytes.
void XorBuffer(void* dest, const void* source, std::size_t count);

}  // namespace zivovaduv
