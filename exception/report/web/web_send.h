#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/error_code.h"
#include "exception/report/web/send_progress.h"

// The web upload steps of the send pipeline (web send modes 1 to 3).
namespace zivovaduv {

// What the pipeline hands the web steps; the pieces other parts of the library own come in
// as callables.
struct TWebSendContext {
    const TZivovaDuvModuleOptions& Options;
    // Full paths, normally the one report zip.
    std::vector<std::string> Attachments;
    // Raises the custom web fields request; "name=value" lines.
    std::function<std::vector<std::string>()> CustomWebFields;
    // The name a file is sent under.
    std::function<std::string(const std::string& path)> DisplayName;
    TUploadProgress Progress;
    std::function<void()> CloseSendProgress;
};

// The name of the transfer library the uploads need, for the message when it is missing.
inline constexpr std::string_view kTransferLibraryName = "libcurl.so.4";

// True for result 0; otherwise records "<protocol> error code: <result>" with the reason
// under Code as the library's last error.
bool ReportWebResult(TZivovaDuvErrorCode code, std::string_view protocolName, std::int32_t result,
                     std::string_view errorText);

// Sets the process-wide proxy from the options.
void SetProxyFromOptions(const TZivovaDuvModuleOptions& options);

// Uploads the attachments by HTTP (or HTTPS when Secure) to WebURL; an empty attachment
// list sends nothing and succeeds.
bool SendHTTPUpload(const TWebSendContext& context, bool secure);
bool SendFTPUpload(const TWebSendContext& context);

}  // namespace zivovaduv
