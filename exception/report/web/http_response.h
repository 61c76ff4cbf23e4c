#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv {

// One answer of the HTTP connection, or why there was none.
class THTTPResponse {
  public:
    virtual ~THTTPResponse() = default;

    // A null source raises EConvertError.
    virtual void Assign(const THTTPResponse* source);
    virtual void Clear();

    std::int32_t StatusCode = 0;
    std::string StatusText;
    std::string RawHeaders;
    std::string Body;
    // File name of the last page requested, after redirects.
    std::string PageName;
    std::int32_t ErrorCode = 0;
    std::string ErrorText;
};

}  // namespace zivovaduv
