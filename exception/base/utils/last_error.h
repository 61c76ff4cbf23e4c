#pragma once

#include <string>
#include <string_view>

#include "exception/base/utils/error_code.h"

// The library's last error: delivery steps never throw, they record what failed here.
namespace zivovaduv {

struct TZivovaDuvLastError {
    TZivovaDuvErrorCode Code = TZivovaDuvErrorCode::eeNone;
    std::string Message;
};

// Records the error and writes a warning line to the debugger output and the internal-error
// log; while the send-progress window is open, sending failures (SMTP to tracker) are also
// shown: Shown when given (the gist of a long message), else the message, at most a few
// lines of it.
void SetZivovaDuvError(TZivovaDuvErrorCode code, std::string_view message,
                       std::string_view shown = {});
void ClearZivovaDuvError();
TZivovaDuvLastError LastZivovaDuvError();

}  // namespace zivovaduv
