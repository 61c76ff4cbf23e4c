/*
 * Runs form-based HTTP exchanges with one host over a single TCurlTransfer that lives from Open to
 * Close. A request is built with StartRequest, then AddField, the helpers that copy values out of
 * the previous answer, and AddFile. Execute sends it through RunPass, follows redirects, and
 * stores the answer in FResponse, which the field helpers, PageIs, ExtractAfter and
 * IncrementTitleCounter read for the next step. Progress receives stage codes and percentages
 * along the way. The report counter limit is one atomic value for the whole process, read by every
 * connection.
 */
#include "exception/report/web/http_connection.h"

#include <curl/curl.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>

#include "exception/base/crypto/base64.h"
#include "exception/base/errors.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/web/html_form.h"
#include "exception/report/web/http_redirect.h"
#include "exception/report/web/multipart.h"
#include "exception/report/web/tracker_page.h"
#include "exception/report/web/web_url.h"

namespace zivovaduv {

namespace {

// Read by IncrementTitleCounter for every connection; atomic so it can be set from another thread
// while requests run.
std::atomic<std::int32_t> reportCounterLimit{9999};

// A chain longer than this is a loop or a broken site.
constexpr int kMaxRedirects = 10;
// Size of each upload block, and also the unit in which sending progress is counted.
constexpr std::size_t kSendBlock = 4096;

// The length an answer announces; 0 when it announces none that reads as a number.
std::int64_t AnnouncedLength(std::string_view text) {
    // "1024" gives 1024, while "12a", "-5" or an empty text give 0; a length below 19 allows at
    // most 18 digits, which always fits in int64.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && text.size() < 19
               ? static_cast<std::int64_t>(value)
               : 0;
}

// lround rounds halves away from zero, so 97.5 becomes 98.
std::int32_t RoundedPercent(double value) {
    return static_cast<std::int32_t>(std::lround(value));
}

}  // namespace

void SetReportCounterLimit(std::int32_t limit) {
    reportCounterLimit = limit;
}

std::int32_t ReportCounterLimit() {
    return reportCounterLimit;
}

THTTPConnectionBase::THTTPConnectionBase(std::string_view url, std::string_view proxy) {
    const TWebURLParts parts = SplitWebURL(url);
    std::string path = parts.Path;
    // The query is cut off and a trailing "/" added: "tracker?x=1" becomes "tracker/", then
    // "/tracker/" below; an empty path becomes "/".
    path.erase(std::min(path.find('?'), path.size()));
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    FSitePath = path.front() == '/' ? path : "/" + path;
    // The scheme is read from the URL text itself, ignoring case; any other scheme means plain
    // HTTP.
    FSecure = SameText(Trim(url).substr(0, std::min<std::size_t>(8, Trim(url).size())), "https://");
    FHost = parts.Host;
    FUser = parts.User;
    FPassword = parts.Password;
    FPort = parts.Port != 0 ? parts.Port : (FSecure ? 443 : 80);
    // An empty proxy, or one starting with ":", means no proxy; otherwise the proxy port defaults
    // to 8080.
    if (!proxy.empty() && proxy.front() != ':') {
        const TWebURLParts proxyParts = SplitWebURL(proxy);
        FProxyHost = proxyParts.Host;
        FProxyPort = proxyParts.Port != 0 ? proxyParts.Port : 8080;
        FProxyUser = proxyParts.User;
        FProxyPassword = proxyParts.Password;
        FProxyInUse = true;
    }
}

THTTPConnectionBase::~THTTPConnectionBase() = default;

void THTTPConnectionBase::Open() {
    Progress(hpConnecting, 0);
    // Without libcurl there is no connection and no error: each request then fails.
    if (CurlRoutines() == nullptr) {
        return;
    }
    FTransfer = std::make_unique<TCurlTransfer>();
    if (!FTransfer->Valid()) {
        FTransfer.reset();
        throw EZivovaDuvError("Cannot create an HTTP connection with the host: " + FHost);
    }
    // Cookies live in this handle only, for as long as the connection does.
    FTransfer->SetOption(CURLOPT_COOKIEFILE, "");
    Progress(hpConnected, 0);
}

void THTTPConnectionBase::Close() {
    Progress(hpDisconnecting, 0);
    // Closing without an open transfer throws, and that includes the case where Open returned
    // early because libcurl is missing.
    if (!FTransfer) {
        throw EZivovaDuvError("Cannot close the HTTP connection with the host: " + FHost);
    }
    FTransfer.reset();
    Progress(hpDisconnected, 0);
}

void THTTPConnectionBase::Progress(std::uint8_t, std::int32_t) {}

// The page is relative to the site folder, and the fields and files of the previous request are
// dropped.
void THTTPConnectionBase::StartRequest(std::string_view page, TRequestKind kind) {
    FPage = FSitePath + std::string(page);
    FKind = kind;
    FFields.clear();
    FFiles.clear();
}

void THTTPConnectionBase::AddField(std::string_view name, std::string_view value) {
    FFields.emplace_back(name, value);
}

void THTTPConnectionBase::AddInputField(std::string_view name) {
    // Reads from the last stored answer; when the element is absent, no field is added.
    if (auto value = FindInputValue(FResponse.Body, name)) {
        AddField(name, *value);
    }
}

void THTTPConnectionBase::AddTextareaField(std::string_view name) {
    if (auto value = FindTextareaValue(FResponse.Body, name)) {
        AddField(name, *value);
    }
}

void THTTPConnectionBase::AddSelectedField(std::string_view name) {
    if (auto value = FindSelectedValue(FResponse.Body, name)) {
        AddField(name, *value);
    }
}

void THTTPConnectionBase::AddOptionByText(std::string_view name, std::string_view text) {
    if (auto value = FindOptionByText(FResponse.Body, name, text)) {
        AddField(name, *value);
    }
}

// A line "name=path" becomes one file entry; with no "=", the whole line is the name and the path
// is empty.
void THTTPConnectionBase::AddFile(std::string_view line) {
    const std::size_t equals = line.find('=');
    FFiles.emplace_back(line.substr(0, equals),
                        equals == std::string_view::npos ? "" : line.substr(equals + 1));
}

// Returns false when no transfer is open, after too many redirects, or when a pass fails; in the
// last two cases ErrorCode and ErrorText are set.
bool THTTPConnectionBase::Execute(THTTPResponse& response, bool reportProgress) {
    if (!FTransfer) {
        return false;
    }
    response.Clear();
    TPageText page = SplitPage(FPage);
    response.PageName = page.File;
    for (int redirects = 0;; ++redirects) {
        // The counter runs over passes 0 to 10, so at most 11 requests go out before this error.
        if (redirects > kMaxRedirects) {
            const TInternetError error =
                MapCurlError(CURLE_TOO_MANY_REDIRECTS, "",
                             CurlRoutines()->EasyStrerror(CURLE_TOO_MANY_REDIRECTS));
            response.ErrorCode = error.Code;
            response.ErrorText = error.Text;
            return false;
        }
        std::string query = page.Query;
        // For GET, the fields are added to the query on each pass with names and values encoded;
        // after a redirect they are cleared, so they are not added again.
        if (FKind == TRequestKind::Get) {
            for (const auto& [name, value] : FFields) {
                query += query.empty() ? "?" : "&";
                query += EncodeURLText(name) + "=" + EncodeURLText(value);
            }
        }
        const std::string folder =
            !page.Folder.empty() && page.Folder.front() == '/' ? page.Folder : "/" + page.Folder;
        if (!RunPass(response, folder + page.File + query, reportProgress)) {
            return false;
        }

        const THTTPRedirect redirect = FindRedirect(response.StatusCode, response.RawHeaders);
        // The status that FindRedirect reports replaces the status of the pass.
        response.StatusCode = redirect.StatusCode;
        if (redirect.Location.empty()) {
            break;
        }
        // After a redirect the next pass is a plain GET of the new location, with no fields or
        // files.
        FPage = LocationPath(redirect.Location);
        page = FollowRedirect(page, redirect.Location);
        response.PageName = page.File;
        FKind = TRequestKind::Get;
        FFields.clear();
        FFiles.clear();
        // When the redirect is not to be repeated, the answer of this pass is kept while PageName
        // already names the redirect's target.
        if (!redirect.Repeat) {
            break;
        }
    }
    if (reportProgress) {
        Progress(hpSent, 0);
    }
    // Every control byte, tabs and line breaks included, becomes a space, so later searches see
    // the page as one line.
    for (char& c : response.Body) {
        if (static_cast<unsigned char>(c) < 32) {
            c = ' ';
        }
    }
    // This stored copy is what the field helpers, PageIs and ExtractAfter read afterwards.
    FResponse.Assign(&response);
    return true;
}

bool THTTPConnectionBase::RunPass(THTTPResponse& response, const std::string& objectName,
                                  bool reportProgress) {
    std::vector<std::string> headers;
    std::string body;
    if (FKind == TRequestKind::Get) {
        FTransfer->SetOption(CURLOPT_HTTPGET, 1L);
    } else {
        // In a URL-encoded body, names go in as given and only the values are encoded.
        if (FKind == TRequestKind::PostUrlEncoded) {
            headers.push_back("Content-Type: application/x-www-form-urlencoded");
            for (const auto& [name, value] : FFields) {
                body += body.empty() ? "" : "&";
                body += name + "=" + EncodeURLText(value);
            }
        } else {
            const std::string boundary = MultipartBoundary();
            headers.push_back(MultipartContentType(boundary));
            for (const auto& [name, value] : FFields) {
                body += MultipartFieldPart(boundary, name, value);
            }
            for (const auto& [name, path] : FFiles) {
                // A file that cannot be read still adds a part, with empty name and contents; the
                // file name sent is the path after its last "/" or "\".
                if (const std::optional<std::string> contents = ReadWholeFile(path)) {
                    const std::size_t slash = path.find_last_of("/\\");
                    body += MultipartFilePart(
                        boundary, name, slash == std::string::npos ? path : path.substr(slash + 1),
                        *contents);
                } else {
                    body += MultipartFilePart(boundary, name, "", "");
                }
            }
            body += MultipartEnd(boundary);
        }
        FTransfer->SetOption(CURLOPT_POST, 1L);
        FTransfer->SetOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    if (!FUser.empty() || !FPassword.empty()) {
        // The credentials come from the site URL given to the constructor.
        headers.push_back("Authorization: Basic " + Base64EncodeString(FUser + ":" + FPassword));
    }
    // The body goes out at once, without waiting for a "100 Continue".
    headers.push_back("Expect:");
    FTransfer->SetHeaders(headers);
    // An empty proxy text makes the transfer use the system's setting; FHost is passed so dotless
    // host names can bypass the proxy.
    FTransfer->SetProxy(FProxyInUse ? FProxyHost + ":" + std::to_string(FProxyPort) : "",
                        FProxyUser, FProxyPassword, FHost);

    const std::string url = std::string(FSecure ? "https://" : "http://") + FHost + ":" +
                            std::to_string(FPort) + objectName;
    FTransfer->SetOption(CURLOPT_URL, url.c_str());

    const std::size_t total = body.size();
    FTransfer->SetUploadBody(&body, kSendBlock, [this, total, reportProgress](std::size_t sent) {
        if (reportProgress) {
            // Sent bytes are rounded up to whole blocks: of 10000 bytes, 4096 sent counts as one
            // block, 4096/10000 = 40.96, reported as 41; all 10000 count as 3 blocks, 122.88,
            // clamped to 100.
            const std::size_t blocks = (sent + kSendBlock - 1) / kSendBlock;
            const double percent = static_cast<double>(blocks * kSendBlock) / total * 100;
            Progress(hpSending, std::min(RoundedPercent(percent), 100));
        }
    });
    // Starts at 1 so the download progress never divides by zero before endSend has read the
    // length.
    std::int64_t contentLength = 1;
    bool sendEnded = false;
    // The request is over once the answer starts arriving (or the transfer ends).
    const auto endSend = [&] {
        if (sendEnded) {
            return;
        }
        sendEnded = true;
        contentLength = AnnouncedLength(FTransfer->HeaderValue("Content-Length"));
        // An answer with no usable length counts as length 1, again to keep the division below
        // from being by zero.
        if (contentLength == 0) {
            contentLength = 1;
        }
        if (reportProgress) {
            Progress(hpSending, 100);
        }
    };
    // Receiving is reported as the last five percent: 500 of 1000 announced bytes gives 97.5,
    // reported as 98.
    FTransfer->SetDownload(&response.Body, [&](std::size_t received) {
        endSend();
        if (reportProgress) {
            Progress(hpSending,
                     RoundedPercent(static_cast<double>(received) / contentLength * 5 + 95));
        }
    });
    // Clears any connect callback left on the shared transfer.
    FTransfer->SetOnConnected({});
    const int code = FTransfer->Perform();
    // Anything that went wrong once an answer had started counts as the answer as read, and
    // so does an answer whose status cannot be read: the status stays 0.
    if (code != CURLE_OK && FTransfer->StatusCode() == 0 && !FTransfer->AnswerUnreadable(code)) {
        const TInternetError error = FTransfer->Error(code);
        response.ErrorCode = error.Code;
        response.ErrorText = error.Text;
        return false;
    }
    // Calling endSend here covers answers without a body, so sending still ends at 100 and the
    // length is read once.
    endSend();
    response.StatusCode = FTransfer->StatusCode();
    response.StatusText = FTransfer->StatusText();
    response.RawHeaders = FTransfer->RawHeaders();
    return true;
}

// An empty argument skips its own check; the page name is compared, and the texts searched for,
// ignoring case.
bool THTTPConnectionBase::PageIs(std::string_view page, std::string_view contains,
                                 std::string_view notContains) const {
    if (!page.empty() && !SameText(FResponse.PageName, page)) {
        return false;
    }
    if (!contains.empty() && FindNoCase(FResponse.Body, contains) == std::string_view::npos) {
        return false;
    }
    return notContains.empty() || FindNoCase(FResponse.Body, notContains) == std::string_view::npos;
}

std::string THTTPConnectionBase::ExtractAfter(std::string_view anchor, int occurrence,
                                              std::string_view marker) const {
    return zivovaduv::ExtractAfter(FResponse.Body, anchor, occurrence, marker);
}

// Returns true and adds nothing when the page has no such input; false only when the counter
// cannot be raised within the limit.
bool THTTPConnectionBase::IncrementTitleCounter(std::string_view name) {
    const std::optional<std::string> current = FindInputValue(FResponse.Body, name);
    if (!current) {
        return true;
    }
    const std::optional<std::string> title = RaisedTitleCounter(*current, ReportCounterLimit());
    if (!title) {
        return false;
    }
    AddField(name, *title);
    return true;
}

}  // namespace zivovaduv
