/*
 * Maps each error code to the spelling of its enumerator, for warning texts.
 */
#include "exception/base/utils/error_code.h"

namespace zivovaduv {

std::string_view ErrorCodeName(TZivovaDuvErrorCode code) {
    switch (code) {
        case TZivovaDuvErrorCode::eeNone:
            return "eeNone";
        case TZivovaDuvErrorCode::eeShowError:
            return "eeShowError";
        case TZivovaDuvErrorCode::eeLogError:
            return "eeLogError";
        case TZivovaDuvErrorCode::eeEmailMAPIError:
            return "eeEmailMAPIError";
        case TZivovaDuvErrorCode::eeEmailShellError:
            return "eeEmailShellError";
        case TZivovaDuvErrorCode::eeEmailSMTPError:
            return "eeEmailSMTPError";
        case TZivovaDuvErrorCode::eeWebHTTPError:
            return "eeWebHTTPError";
        case TZivovaDuvErrorCode::eeWebHTTPSError:
            return "eeWebHTTPSError";
        case TZivovaDuvErrorCode::eeWebFTPError:
            return "eeWebFTPError";
        case TZivovaDuvErrorCode::eeWebTrakerError:
            return "eeWebTrakerError";
    }
    // Reached only by a value outside the enumerators, which is then named eeNone.
    return "eeNone";
}

}  // namespace zivovaduv
