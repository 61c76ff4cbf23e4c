#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv {

// Size of the header that opens the data of an entry with traditional zip encryption.
constexpr std::size_t kZipEncryptionHeaderSize = 12;

// Traditional zip encryption of one entry: the three 32-bit keys are set up from the password,
// then run over a header of random bytes whose last byte is the high byte of the entry's CRC-32
// (readers check that byte to refuse a wrong password) and over the compressed data.
// Appends the encrypted header to header and encrypts data in place; false when no random
// bytes could be had.
bool ZipEncrypt(const std::string& password, std::uint32_t crc, std::string& header,
                std::string& data);

}  // namespace zivovaduv
