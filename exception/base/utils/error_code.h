#pragma once

#include <string_view>

namespace zivovaduv {

// What kind of step failed last (the library's last error).
enum class TZivovaDuvErrorCode {
    eeNone,
    eeShowError,
    eeLogError,
    eeEmailMAPIError,
    eeEmailShellError,
    eeEmailSMTPError,
    eeWebHTTPError,
    eeWebHTTPSError,
    eeWebFTPError,
    eeWebTrakerError,
};

// The enumeration name, as the warnings print it.
std::string_view ErrorCodeName(TZivovaDuvErrorCode code);

}  // namespace zivovaduv
