/*
 * Encrypts one zip entry with the traditional scheme. TZipKeys keeps the three keys, set up from
 * the password bytes. ZipEncrypt runs a single TZipKeys first over the header and then over the
 * data, so the encrypted data depends on the random header.
 */
#include "exception/report/zip/zip_crypto.h"

#include <sys/random.h>
#include <zlib.h>

namespace zivovaduv {

namespace {

class TZipKeys {
  public:
    explicit TZipKeys(const std::string& password) {
        for (const char c : password) {
            Update(static_cast<std::uint8_t>(c));
        }
    }

    char Encrypt(char plain) {
        const std::uint32_t temp = FKeys[2] | 2;
        // The stream byte comes from the keys before the update, and the update takes the plain
        // byte, so a reader can rebuild the same keys while decrypting.
        const auto stream = static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
        Update(static_cast<std::uint8_t>(plain));
        return static_cast<char>(static_cast<std::uint8_t>(plain) ^ stream);
    }

  private:
    static std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t byte) {
        static const z_crc_t* const table = get_crc_table();
        return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
    }

    void Update(std::uint8_t plain) {
        FKeys[0] = Crc32Byte(FKeys[0], plain);
        FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * 134775813 + 1;
        FKeys[2] = Crc32Byte(FKeys[2], static_cast<std::uint8_t>(FKeys[1] >> 24));
    }

    std::uint32_t FKeys[3] = {0x12345678, 0x23456789, 0x34567890};
};

}  // namespace

bool ZipEncrypt(const std::string& password, std::uint32_t crc, std::string& header,
                std::string& data) {
    char random[kZipEncryptionHeaderSize];
    constexpr std::size_t kRandomCount = kZipEncryptionHeaderSize - 1;
    if (getrandom(random, kRandomCount, 0) != static_cast<ssize_t>(kRandomCount)) {
        return false;
    }
    // A CRC of 0xA1B2C3D4, for example, makes the twelfth header byte 0xA1 before encryption.
    random[kRandomCount] = static_cast<char>(crc >> 24);
    TZipKeys keys(password);
    for (const char c : random) {
        header += keys.Encrypt(c);
    }
    for (char& c : data) {
        c = keys.Encrypt(c);
    }
    return true;
}

}  // namespace zivovaduv
