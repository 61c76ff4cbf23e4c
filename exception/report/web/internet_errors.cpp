/*
 * Translates libcurl failure codes into the report's own error numbers and English texts.
 * TableCodeOf maps a CURLcode onto a row of kMessages, and InternetErrorMessage looks up a
 * number's text in that table. MapCurlError combines the two and takes its text from the server's
 * response, the table or libcurl's description, in that order.
 */
#include "exception/report/web/internet_errors.h"

#include <curl/curl.h>

#include <array>
#include <utility>

namespace zivovaduv {

namespace {

// Each row pairs a report error number with its English message. The numbers are not contiguous,
// so lookups scan the rows instead of indexing them, and the first matching row wins.
constexpr std::array<std::pair<std::int32_t, std::string_view>, 46> kMessages{{
    {12002, "The request has timed out."},
    {12003, "An extended error was returned from the server."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL scheme could not be recognized, or is not supported."},
    {12007, "The server name could not be resolved."},
    {12013,
     "The request to connect and log on to an FTP server could not be completed "
     "because the supplied user name is incorrect."},
    {12014,
     "The request to connect and log on to an FTP server could not be completed "
     "because the supplied password is incorrect."},
    {12015, "The request to connect to and log on to an FTP server failed."},
    {12016, "The requested operation is invalid."},
    {12020, "The request cannot be made via a proxy."},
    {12028, "The requested item could not be located."},
    {12029, "The attempt to connect to the server failed."},
    {12030, "The connection with the server has been terminated."},
    {12031, "The connection with the server has been reset."},
    {12033, "The request to the proxy was invalid."},
    {12037,
     "SSL certificate date that was received from the server is bad. The certificate "
     "is expired."},
    {12038, "SSL certificate common name (host name field) is incorrect."},
    {12039,
     "The application is moving from a non-SSL to an SSL connection because of a "
     "redirect."},
    {12040,
     "The application is moving from an SSL to an non-SSL connection because of a "
     "redirect."},
    {12041,
     "The content is not entirely secure. Some of the content being viewed may have "
     "come from unsecured servers."},
    {12042,
     "The application is posting and attempting to change multiple lines of text on a "
     "server that is not secure."},
    {12043, "The application is posting data to a server that is not secure."},
    {12044, "The server is requesting client authentication."},
    {12045,
     "The function is unfamiliar with the Certificate Authority that generated the "
     "server's certificate."},
    {12052,
     "The data being submitted to an SSL connection is being redirected to a non-SSL "
     "connection."},
    {12055, "The SSL certificate contains errors."},
    {12111, "The FTP operation was not completed because the session was aborted."},
    {12112, "Passive mode is not available on the server."},
    {12133, "The end of the data has been reached."},
    {12150, "The requested header could not be located."},
    {12151, "The server did not return any headers."},
    {12152, "The server response could not be parsed."},
    {12153, "The supplied header is invalid."},
    {12160, "The HTTP request was not redirected."},
    {12161, "The HTTP cookie requires confirmation."},
    {12162, "The HTTP cookie was declined by the server."},
    {12163, "The Internet connection has been lost."},
    {12164, "The Web site or server indicated is unreachable."},
    {12165, "The designated proxy server cannot be reached."},
    {12166, "There was an error in the automatic proxy configuration script."},
    {12167, "The automatic proxy configuration script could not be downloaded."},
    {12168, "The redirection requires user confirmation."},
    {12169, "SSL certificate is invalid."},
    {12170, "SSL certificate was revoked."},
    {12171, "The function failed due to a security check."},
}};

// 0 when the table has no row that says what went wrong.
std::int32_t TableCodeOf(int curlCode) {
    // Several libcurl codes share one number. Failing to resolve or reach the proxy both give
    // 12165, and send, receive and partial-file failures all give 12030, the terminated-connection
    // row.
    switch (curlCode) {
        case CURLE_OPERATION_TIMEDOUT:
            return kInternetTimeout;
        case CURLE_URL_MALFORMAT:
            return 12005;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return 12006;
        case CURLE_COULDNT_RESOLVE_HOST:
            return kInternetNameNotResolved;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_PROXY:
            return 12165;
        case CURLE_COULDNT_CONNECT:
            return kInternetCannotConnect;
        case CURLE_LOGIN_DENIED:
            return kInternetLoginFailure;
        // Both kinds of malformed passive-mode reply map to the row that says passive mode is not
        // available.
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
            return 12112;
        case CURLE_GOT_NOTHING:
            return 12152;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return 12030;
        case CURLE_PEER_FAILED_VERIFICATION:
            return 12045;
        // A local certificate problem maps to the client-authentication row, and a failed TLS
        // handshake maps to the invalid-certificate row.
        case CURLE_SSL_CERTPROBLEM:
            return 12044;
        case CURLE_SSL_CONNECT_ERROR:
            return 12169;
        // Upload, remote-access and quote-command failures all share the extended-error number.
        case CURLE_UPLOAD_FAILED:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_QUOTE_ERROR:
            return kInternetExtendedError;
        // Any other libcurl code, CURLE_OK included, gives 0, which MapCurlError turns into the
        // internal-error number.
        default:
            return 0;
    }
}

}  // namespace

std::string InternetErrorMessage(std::int32_t code) {
    // A linear scan of the rows; a code with no row, such as 0, gives an empty string.
    for (const auto& [tableCode, message] : kMessages) {
        if (tableCode == code) {
            return std::string(message);
        }
    }
    return {};
}

TInternetError MapCurlError(int curlCode, std::string_view serverResponse,
                            std::string_view curlDescription) {
    TInternetError error;
    const std::int32_t tableCode = TableCodeOf(curlCode);
    // An unmapped failure still gets a number. For example, CURLE_WRITE_ERROR has no case, so Code
    // becomes 12004, and with no server response the Text is libcurl's own description.
    error.Code = tableCode != 0 ? tableCode : kInternetInternalError;
    // A non-empty server response wins even over a table message. For CURLE_REMOTE_ACCESS_DENIED
    // with the response "550 Denied", Code is 12003 and Text is "550 Denied".
    if (!serverResponse.empty()) {
        error.Text = std::string(serverResponse);
    } else if (tableCode != 0) {
        error.Text = InternetErrorMessage(tableCode);
    } else {
        error.Text = std::string(curlDescription);
    }
    return error;
}

}  // namespace zivovaduv
