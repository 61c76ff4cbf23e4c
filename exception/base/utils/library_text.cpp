/*
 * Converts between UTF-8 and the Windows-1252 code page the library uses inside, and normalises
 * line breaks. Cp1252ToUtf8 maps each byte to a character through Cp1252Character and encodes it
 * with AppendUtf8. Utf8ToCp1252 checks each sequence with DecodeUtf8 and maps it back with
 * Cp1252Byte, keeping bytes that cannot be decoded. SystemText chains that conversion with CR LF
 * normalisation.
 */
#include "exception/base/utils/library_text.h"

#include <array>

namespace zivovaduv {

namespace {

// Unicode of the bytes 0x80 to 0x9F.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes characters below 0x10000 only, which covers every value Cp1252Character returns.
// Example: 0xE9 gives the bytes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The byte of a character outside ASCII; '?' when the code page lacks it.
char Cp1252Byte(char32_t character) {
    if (character >= 0xA0 && character <= 0xFF) {
        return static_cast<char>(character);
    }
    // Characters from 0x80 to 0x9F, and any others outside 0xA0 to 0xFF, come back only through
    // this search. The byte is the table index plus 0x80.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

}  // namespace

char32_t Cp1252Character(std::uint8_t byte) {
    // Bytes below 0x80 and from 0xA0 upward stand for the character of the same value; only 0x80
    // to 0x9F go through the table.
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        AppendUtf8(out, Cp1252Character(static_cast<std::uint8_t>(c)));
    }
    return out;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& character) {
    // byte reads text[at + i] with no bounds check. Callers must keep at below text.size(); the
    // length is checked before the continuation bytes are read.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // least rejects overlong forms, e.g. E0 80 80 builds 0, which is below 0x800. Codes over
    // 0x10FFFF and surrogates give 0 as well.
    if (code < least || code > 0x10FFFF || surrogate) {
        return 0;
    }
    character = code;
    return length;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t character = 0;
        const std::size_t length = DecodeUtf8(text, i, character);
        if (length == 0) {
            // Only the one undecodable byte is consumed, so decoding picks up again at the next
            // byte.
            out += text[i++];
            continue;
        }
        out += character < 0x80 ? static_cast<char>(character) : Cp1252Byte(character);
        i += length;
    }
    return out;
}

// Example: "a\nb\r\nc\rd" gets CR LF at each of its three breaks. An existing CR LF stays one
// break, while LF followed by CR counts as two.
std::string NormalizeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string SystemText(std::string_view text) {
    return NormalizeLineBreaks(Utf8ToCp1252(text));
}

}  // namespace zivovaduv
