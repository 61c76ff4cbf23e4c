#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Addresses of the upload page, FTP folder, bug tracker and proxy, as the options hold them.
namespace zivovaduv {

struct TWebURLParts {
    std::string Scheme;
    std::string User;
    std::string Password;
    std::string Host;
    // Without a leading "/"; a trailing "/" stays when the address had one before its end.
    std::string Path;
    std::uint16_t Port = 0;  // 0 when the address names none
};

// Accepts the port either after the host or at the very end of the address, where
// BuildWebURL puts it. The user information runs to the last at sign of the authority, so a
// user or password may hold "@", ":" or "!"; the password starts after the user's first ":".
TWebURLParts SplitWebURL(std::string_view url);

// Appends ":" and the port when given; a user or password goes in front of the host, after
// "://" when the address has a scheme, else at its start.
std::string BuildWebURL(std::string_view url, std::string_view user, std::string_view password,
                        std::string_view port);

// Keeps ASCII letters and digits; every other byte becomes "%" and two upper-case hex digits.
std::string EncodeURLText(std::string_view text);

// 27 dashes and three random numbers below 65535 as four upper-case hex digits each.
std::string MultipartBoundary();

}  // namespace zivovaduv
