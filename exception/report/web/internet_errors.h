#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The error numbers and texts of the web sending. They keep the numbering the reports and
// their readers have always used, whatever the transfer library underneath says.
namespace zivovaduv {

inline constexpr std::int32_t kInternetTimeout = 12002;
inline constexpr std::int32_t kInternetExtendedError = 12003;
inline constexpr std::int32_t kInternetInternalError = 12004;
inline constexpr std::int32_t kInternetNameNotResolved = 12007;
inline constexpr std::int32_t kInternetLoginFailure = 12015;
inline constexpr std::int32_t kInternetCannotConnect = 12029;

// The English message of a table code; empty for a code outside the table.
std::string InternetErrorMessage(std::int32_t code);

struct TInternetError {
    std::int32_t Code = 0;
    std::string Text;
};

// A failed transfer as an error number and its text. The text is, by preference, the
// server's last response line, the message of the number's table row, or the transfer
// library's own description (for failures the table has no row for).
TInternetError MapCurlError(int curlCode, std::string_view serverResponse,
                            std::string_view curlDescription);

}  // namespace zivovaduv
