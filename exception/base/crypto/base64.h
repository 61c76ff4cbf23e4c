#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zivovaduv {

// RFC 4648 alphabet with "=" padding and no line breaks.
std::size_t Base64EncodedLength(std::size_t length);

// 0 when the text is empty or its length is not a multiple of four; otherwise three bytes per
// group of four characters, less what the padding of the last group drops.
std::size_t Base64DecodedLength(std::string_view text);

std::string Base64EncodeBuffer(const void* buffer, std::size_t length);
std::string Base64EncodeString(std::string_view bytes);

// Characters outside the alphabet are not rejected: they count as the value 0. A text whose
// length is not a multiple of four decodes to an empty string.
std::string Base64DecodeString(std::string_view text);

}  // namespace zivovaduv
