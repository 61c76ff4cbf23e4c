#pragma once

#include <string>
#include <string_view>

#include "exception/capture/utils/error_code.h"

// The library's last error: delivery steps never throw, they record what failed here.
namespace zivovaduv {

struct TZivovaDuvLastError {
    TZivovaDuvErrorCode Code = TZivovaDuvErrorCode::eeNone;
    std::string Message;
};

// Records the error and writes a warning line to the debugger output; while the
// send-progress window is open, sending failures (SMTP to tracker) are also shown.
void SetZivovaDuvError(TZivovaDuvErrorCode code, std::string_view message);
void ClearZivovaDuvError();
TZivovaDuvLastError LastZivovaDuvError();

}  // namespace zivovaduv
