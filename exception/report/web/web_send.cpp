/*
 * Sends the report's attachments over HTTP, HTTPS or FTP according to the module options. Each
 * sender sets the process-wide proxy from the options, splits the web URL and uploads through the
 * web upload functions. It then records any failure as the module error through ReportWebResult
 * and closes the send-progress window.
 */
#include "exception/report/web/web_send.h"

#include "exception/base/utils/last_error.h"
#include "exception/report/web/http_proxy.h"
#include "exception/report/web/web_upload.h"
#include "exception/report/web/web_url.h"

namespace zivovaduv {

namespace {

std::uint16_t UploadPort(const TZivovaDuvModuleOptions& options, const TWebURLParts& url,
                         std::uint16_t standard) {
    if (options.UploadPort() > 0 && options.UploadPort() <= 65535) {
        return static_cast<std::uint16_t>(options.UploadPort());
    }
    return url.Port != 0 ? url.Port : standard;
}

std::vector<std::string> DisplayNames(const TWebSendContext& context) {
    std::vector<std::string> names;
    for (const std::string& path : context.Attachments) {
        names.push_back(context.DisplayName(path));
    }
    return names;
}

}  // namespace

bool ReportWebResult(TZivovaDuvErrorCode code, std::string_view protocolName, std::int32_t result,
                     std::string_view errorText) {
    if (result == 0) {
        return true;
    }
    std::string reason;
    // A missing transfer library gets its own message and any error text is dropped. Otherwise,
    // result 12029 with the text "refused" reads "HTTP error code: 12029 (refused)".
    if (result == kUploadNoLibrary) {
        reason = " - Cannot find the \"" + std::string(kTransferLibraryName) + "\" library.";
    } else if (!errorText.empty()) {
        reason = " (" + std::string(errorText) + ")";
    }
    SetZivovaDuvError(
        code, std::string(protocolName) + " error code: " + std::to_string(result) + reason);
    return false;
}

void SetProxyFromOptions(const TZivovaDuvModuleOptions& options) {
    SetHTTPProxy(options.ProxyURL(), options.ProxyPort());
    SetHTTPProxyAuth(options.ProxyUserID(), options.ProxyPassword());
}

bool SendHTTPUpload(const TWebSendContext& context, bool secure) {
    SetProxyFromOptions(context.Options);
    // The custom fields are read before the empty check, so they are gathered even when nothing is
    // sent.
    const std::vector<std::string> fields = context.CustomWebFields();
    // No attachments counts as success, and nothing is uploaded.
    if (context.Attachments.empty()) {
        context.CloseSendProgress();
        return true;
    }
    const TWebURLParts url = SplitWebURL(context.Options.WebURL());
    std::string errorText;
    const std::int32_t result = HTTPUploadFiles(
        url.Host, url.Path, context.Options.WebUserID(), context.Options.WebPassword(),
        UploadPort(context.Options, url, secure ? 443 : 80), secure, context.Attachments,
        DisplayNames(context), fields, context.Progress, errorText);
    // Recorded while the progress window is still up, so that the user is shown the failure
    // as for a mail.
    const bool sent = ReportWebResult(
        secure ? TZivovaDuvErrorCode::eeWebHTTPSError : TZivovaDuvErrorCode::eeWebHTTPError,
        secure ? "HTTPS" : "HTTP", result, errorText);
    context.CloseSendProgress();
    return sent;
}

bool SendFTPUpload(const TWebSendContext& context) {
    SetProxyFromOptions(context.Options);
    const TWebURLParts url = SplitWebURL(context.Options.WebURL());
    std::string errorText;
    const std::int32_t result =
        FTPUploadFiles(url.Host, url.Path, context.Options.WebUserID(),
                       context.Options.WebPassword(), UploadPort(context.Options, url, 21),
                       context.Attachments, DisplayNames(context), context.Progress, errorText);
    // FTP has only the one error code and no secure variant; as for HTTP, the error is recorded
    // before the progress window closes.
    const bool sent = ReportWebResult(TZivovaDuvErrorCode::eeWebFTPError, "FTP", result, errorText);
    context.CloseSendProgress();
    return sent;
}

}  // namespace zivovaduv
