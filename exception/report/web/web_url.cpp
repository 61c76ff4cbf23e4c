/*
 * Splits and builds the web addresses held in the options, percent-encodes text for them and makes
 * multipart boundaries. SplitWebURL reads the port either at the very end, where BuildWebURL
 * appends it, or after the host. An address built by BuildWebURL therefore splits back into the
 * same parts.
 */
#include "exception/report/web/web_url.h"

#include <cctype>
#include <random>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

// At most five digits, so the stoul below cannot overflow; values up to 99999 are then checked
// against 65535.
bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The digits after the last ":" of Text when they are all there is after it; the text is
// shortened by them.
bool TakeTrailingPort(std::string& text, std::uint16_t& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || !AllDigits(std::string_view(text).substr(colon + 1))) {
        return false;
    }
    const unsigned long value = std::stoul(text.substr(colon + 1));
    if (value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    text.erase(colon);
    return true;
}

}  // namespace

TWebURLParts SplitWebURL(std::string_view url) {
    TWebURLParts parts;
    const std::string trimmed = Trim(url);
    std::string rest = trimmed;
    while (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    const bool hadTrailingSlash = rest.size() != trimmed.size();
    const bool endPort = TakeTrailingPort(rest, parts.Port);

    const std::size_t schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos) {
        parts.Scheme = rest.substr(0, schemeEnd);
        rest.erase(0, schemeEnd + 3);
    }
    const std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    parts.Path = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (!parts.Path.empty() && hadTrailingSlash) {
        parts.Path += '/';
    }

    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        authority.erase(0, at + 1);
        const std::size_t colon = userInfo.find(':');
        parts.User = userInfo.substr(0, colon);
        if (colon != std::string::npos) {
            parts.Password = userInfo.substr(colon + 1);
        }
    }
    if (!endPort) {
        TakeTrailingPort(authority, parts.Port);
    }
    parts.Host = authority;
    return parts;
}

std::string BuildWebURL(std::string_view url, std::string_view user, std::string_view password,
                        std::string_view port) {
    std::string result(url);
    if (!port.empty()) {
        result += ':';
        result += port;
    }
    if (!user.empty() || !password.empty()) {
        const std::string userInfo = std::string(user) + ":" + std::string(password) + "@";
        const std::size_t schemeEnd = result.find("://");
        result.insert(schemeEnd == std::string::npos ? 0 : schemeEnd + 3, userInfo);
    }
    return result;
}

std::string EncodeURLText(std::string_view text) {
    std::string result;
    // Reserved for the worst case, where every byte takes three characters; "a b" gives "a%20b".
    result.reserve(text.size() * 3);
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 128 && std::isalnum(byte)) {
            result += c;
        } else {
            result += '%';
            result += IntToHex(byte, 2);
        }
    }
    return result;
}

std::string MultipartBoundary() {
    // Each thread has one generator, seeded once from random_device, so concurrent calls share no
    // state; the boundary is always 39 characters.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> number(0, 65534);
    std::string boundary(27, '-');
    for (int i = 0; i < 3; ++i) {
        boundary += IntToHex(static_cast<std::uint64_t>(number(generator)), 4);
    }
    return boundary;
}

}  // namespace zivovaduv
