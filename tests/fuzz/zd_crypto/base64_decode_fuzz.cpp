#include <cstdint>
#include <cstdlib>
#include <string>

#include "exception/base/crypto/base64.h"

// Any text decodes to exactly the length the length rule gives, and what it decodes to survives
// a round trip through the encoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = zivovaduv::Base64DecodeString(text);
    if (bytes.size() != zivovaduv::Base64DecodedLength(text)) {
        std::abort();
    }
    const std::string encoded = zivovaduv::Base64EncodeString(bytes);
    if (encoded.size() != zivovaduv::Base64EncodedLength(bytes.size()) ||
        zivovaduv::Base64DecodeString(encoded) != bytes) {
        std::abort();
    }
    return 0;
}
