/*
 * Copies one HTTP answer field by field, or resets every field to its default.
 */
#include "exception/report/web/http_response.h"

#include "exception/base/errors.h"

namespace zivovaduv {

void THTTPResponse::Assign(const THTTPResponse* source) {
    // The null check comes before any field is copied, so a failed Assign leaves this response
    // unchanged.
    if (source == nullptr) {
        throw EConvertError("Cannot assign a THTTPResponse class to a NIL value.");
    }
    StatusCode = source->StatusCode;
    StatusText = source->StatusText;
    RawHeaders = source->RawHeaders;
    Body = source->Body;
    PageName = source->PageName;
    ErrorCode = source->ErrorCode;
    ErrorText = source->ErrorText;
}

void THTTPResponse::Clear() {
    StatusCode = 0;
    StatusText.clear();
    RawHeaders.clear();
    Body.clear();
    PageName.clear();
    ErrorCode = 0;
    ErrorText.clear();
}

}  // namespace zivovaduv
