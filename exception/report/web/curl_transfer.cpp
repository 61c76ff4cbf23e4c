/*
 * Wraps one libcurl easy handle with fixed settings and callbacks that record what a transfer did.
 * The constructor sets the options and registers static callbacks with this object as their data.
 * The setters then name the proxy, the headers, the body to upload and the string to download
 * into. Perform runs the transfer after clearing the state of any earlier run. During Perform the
 * callbacks gather the status line, headers, last answer line and moved byte counts, which Error,
 * HeaderValue and AnswerUnreadable read afterwards.
 */
#include "exception/report/web/curl_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "exception/base/utils/strings.h"
#include "exception/report/net/net_deadlines.h"

namespace zivovaduv {

namespace {

// Turns HTTP/1.1 200 OK followed by CR LF into the bare line.
std::string WithoutLineBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return std::string(line);
}

}  // namespace

TCurlTransfer::TCurlTransfer() {
    FCurlRoutines = CurlRoutines();
    FCurl = FCurlRoutines != nullptr ? FCurlRoutines->EasyInit() : nullptr;
    // Without routines or a handle the constructor stops here, and no option is set.
    if (FCurl == nullptr) {
        return;
    }
    SetOption(CURLOPT_USERAGENT, "ZivovaDuv");
    SetOption(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Redirects are not followed, so a 3xx answer comes back as the result.
    SetOption(CURLOPT_FOLLOWLOCATION, 0L);
    // NOSIGNAL keeps libcurl from using signals for its timeouts.
    SetOption(CURLOPT_NOSIGNAL, 1L);
    const TZivovaDuvNetDeadlines& deadlines = NetDeadlines();
    SetOption(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(deadlines.ConnectMs));
    SetOption(CURLOPT_TIMEOUT_MS, static_cast<long>(deadlines.TransferMs));
    // libcurl's own low-speed check averages over several seconds, so a peer that took the
    // request at once and then went silent would be waited for seconds past the stall time.
    FStall = std::chrono::milliseconds(deadlines.StallMs);
    // Progress reporting must be on for libcurl to call OnTransferInfo, which does the stall
    // check.
    SetOption(CURLOPT_NOPROGRESS, 0L);
    SetOption(CURLOPT_XFERINFOFUNCTION, &TCurlTransfer::OnTransferInfo);
    SetOption(CURLOPT_XFERINFODATA, this);
    // libcurl writes its detailed message into FErrorBuffer, which Error prefers over the generic
    // text for the code.
    SetOption(CURLOPT_ERRORBUFFER, FErrorBuffer);
    // Servers are checked against the system's certificates; SSL_CERT_FILE names another
    // store, as it does for every OpenSSL program.
    if (const char* store = std::getenv("SSL_CERT_FILE"); store != nullptr && *store != '\0') {
        SetOption(CURLOPT_CAINFO, store);
    }
    SetOption(CURLOPT_HEADERFUNCTION, &TCurlTransfer::OnHeader);
    SetOption(CURLOPT_HEADERDATA, this);
    SetOption(CURLOPT_WRITEFUNCTION, &TCurlTransfer::OnWrite);
    SetOption(CURLOPT_WRITEDATA, this);
    SetOption(CURLOPT_READFUNCTION, &TCurlTransfer::OnRead);
    SetOption(CURLOPT_READDATA, this);
    // OnPrerequest runs once the connection is up, just before the request goes out.
    SetOption(CURLOPT_PREREQFUNCTION, &TCurlTransfer::OnPrerequest);
    SetOption(CURLOPT_PREREQDATA, this);
}

TCurlTransfer::~TCurlTransfer() {
    if (FCurl != nullptr) {
        FCurlRoutines->EasyCleanup(FCurl);
        FCurlRoutines->SlistFreeAll(FHeaders);
    }
}

void TCurlTransfer::SetProxy(std::string_view text, std::string_view user,
                             std::string_view password, std::string_view targetHost) {
    // A target host with neither a dot nor a colon, such as intranet, is taken as local: the proxy
    // is then given as an empty string, which libcurl treats as no proxy. A host such as
    // example.org goes through the proxy.
    const bool bypass = targetHost.find('.') == std::string_view::npos &&
                        targetHost.find(':') == std::string_view::npos;
    // An empty proxy text passes null, returning the handle to libcurl's default proxy handling.
    if (text.empty()) {
        SetOption(CURLOPT_PROXY, nullptr);
        return;
    }
    const std::string proxy = bypass ? "" : "http://" + std::string(text);
    SetOption(CURLOPT_PROXY, proxy.c_str());
    SetOption(CURLOPT_PROXYUSERNAME, std::string(user).c_str());
    SetOption(CURLOPT_PROXYPASSWORD, std::string(password).c_str());
}

// libcurl uses the list in place during the transfer, so it is kept in FHeaders until it is
// replaced or the destructor frees it. Each call replaces the whole list, and an empty vector
// clears it.
void TCurlTransfer::SetHeaders(const std::vector<std::string>& headers) {
    FCurlRoutines->SlistFreeAll(FHeaders);
    FHeaders = nullptr;
    for (const std::string& header : headers) {
        FHeaders = FCurlRoutines->SlistAppend(FHeaders, header.c_str());
    }
    SetOption(CURLOPT_HTTPHEADER, FHeaders);
}

// The body is not copied, so it must outlive Perform. Each read gives libcurl at most blockSize
// bytes, and onBlock gets the running total sent.
void TCurlTransfer::SetUploadBody(const std::string* body, std::size_t blockSize,
                                  std::function<void(std::size_t)> onBlock) {
    FBody = body;
    FBodySent = 0;
    FBlockSize = blockSize;
    FOnBlock = std::move(onBlock);
}

// Received body bytes are appended to target, which must outlive Perform; onChunk gets the
// target's size after each piece.
void TCurlTransfer::SetDownload(std::string* target, std::function<void(std::size_t)> onChunk) {
    FTarget = target;
    FOnChunk = std::move(onChunk);
}

void TCurlTransfer::SetOnConnected(std::function<void()> onConnected) {
    FOnConnected = std::move(onConnected);
}

// Resets everything the callbacks gather so the handle can run again, and starts the stall clock
// at the start of the transfer. A stall abort is reported as CURLE_OPERATION_TIMEDOUT rather than
// as the callback-abort code that libcurl returns.
int TCurlTransfer::Perform() {
    FStatusCode = 0;
    FStatusText.clear();
    FRawHeaders.clear();
    FLastLine.clear();
    FErrorBuffer[0] = '\0';
    FBodySent = 0;
    FRequestSent = false;
    FStalled = false;
    FMoved = 0;
    FLastMove = std::chrono::steady_clock::now();
    const int code = FCurlRoutines->EasyPerform(FCurl);
    return FStalled ? CURLE_OPERATION_TIMEDOUT : code;
}

TInternetError TCurlTransfer::Error(int curlCode) const {
    const std::string description =
        FErrorBuffer[0] != '\0' ? FErrorBuffer
                                : FCurlRoutines->EasyStrerror(static_cast<CURLcode>(curlCode));
    // Only the FTP dialogue explains a failure in its answer lines; an HTTP status line is
    // no explanation of a transfer that broke.
    std::string serverLine;
    // The last line counts only when no HTTP status was seen and it starts with a digit from 4 up.
    // So an FTP answer such as 550 with its text explains the failure, while a 2xx or 3xx line
    // does not.
    if (FStatusCode == 0 && !FLastLine.empty() &&
        std::isdigit(static_cast<unsigned char>(FLastLine[0])) && FLastLine[0] >= '4') {
        serverLine = FLastLine;
    }
    return MapCurlError(curlCode, serverLine, description);
}

std::string TCurlTransfer::HeaderValue(std::string_view name) const {
    return FindHeaderValue(FRawHeaders, name);
}

// The request went out, but no HTTP status line came back and libcurl could not read the answer:
// the peer answered, but not in HTTP.
bool TCurlTransfer::AnswerUnreadable(int curlCode) const {
    return FRequestSent && FStatusCode == 0 &&
           (curlCode == CURLE_UNSUPPORTED_PROTOCOL || curlCode == CURLE_WEIRD_SERVER_REPLY);
}

// Reads the code between the first two spaces: HTTP/1.1 404 Not Found gives 404 and Not Found, and
// HTTP/2 200 gives 200 with no text. A line not starting with HTTP/ gives none, and a code that is
// not a whole positive number leaves Code at its default.
std::optional<THTTPStatusLine> ParseHTTPStatusLine(std::string_view line) {
    if (!line.starts_with("HTTP/")) {
        return std::nullopt;
    }
    THTTPStatusLine status;
    const std::size_t codeStart = line.find(' ');
    if (codeStart == std::string_view::npos) {
        return status;
    }
    const std::size_t codeEnd = line.find(' ', codeStart + 1);
    const std::string_view code = line.substr(
        codeStart + 1, codeEnd == std::string_view::npos ? codeEnd : codeEnd - codeStart - 1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (error == std::errc() && end == code.data() + code.size() && value > 0) {
        status.Code = value;
    }
    if (codeEnd != std::string_view::npos) {
        status.Text = std::string(line.substr(codeEnd + 1));
    }
    return status;
}

// Walks the header block line by line, stripping a CR before each LF, and returns the trimmed
// value of the first line whose trimmed name matches by SameText. An absent header and an empty
// one both give an empty string.
std::string FindHeaderValue(std::string_view headers, std::string_view name) {
    while (!headers.empty()) {
        const std::size_t end = headers.find('\n');
        std::string_view line = headers.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameText(Trim(line.substr(0, colon)), name)) {
            return Trim(line.substr(colon + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        headers.remove_prefix(end + 1);
    }
    return {};
}

// libcurl calls this once per answer line, including the status line and the blank line that ends
// the block. Returning anything but length, here 0 at the size cap, makes libcurl abort the
// transfer.
std::size_t TCurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    const std::size_t length = size * count;
    const std::string line = WithoutLineBreak(std::string_view(data, length));
    // FTP answer lines start with their number, so only HTTP ever starts an answer here.
    if (const std::optional<THTTPStatusLine> status = ParseHTTPStatusLine(line)) {
        // A new answer starts (after an interim one, too): forget the previous one's lines.
        transfer->FRawHeaders.clear();
        transfer->FStatusCode = status->Code;
        transfer->FStatusText = status->Text;
    }
    // Lines are kept only after an HTTP status line, so FTP dialogue lines never reach
    // FRawHeaders.
    if (transfer->FStatusCode != 0) {
        if (transfer->FRawHeaders.size() + length > kMaxWebAnswerBytes) {
            return 0;
        }
        transfer->FRawHeaders.append(data, length);
    }
    // The blank line closing a header block is skipped, so FLastLine holds the last line with
    // content for Error.
    if (!line.empty()) {
        transfer->FLastLine = line;
    }
    return length;
}

// Body bytes are appended only when a target is set; otherwise they are taken and dropped.
// Returning 0 past kMaxWebAnswerBytes makes libcurl fail the transfer.
std::size_t TCurlTransfer::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    const std::size_t length = size * count;
    if (transfer->FTarget != nullptr) {
        if (transfer->FTarget->size() + length > kMaxWebAnswerBytes) {
            return 0;
        }
        transfer->FTarget->append(data, length);
        if (transfer->FOnChunk) {
            transfer->FOnChunk(transfer->FTarget->size());
        }
    }
    return length;
}

// Returning 0 tells libcurl the body has ended. Each block is the least of libcurl's buffer,
// FBlockSize and what remains: a 10000-byte body with block size 4096 goes as 4096, 4096 and 1808
// bytes.
std::size_t TCurlTransfer::OnRead(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    if (transfer->FBody == nullptr || transfer->FBodySent >= transfer->FBody->size()) {
        return 0;
    }
    const std::size_t block = std::min(
        {size * count, transfer->FBlockSize, transfer->FBody->size() - transfer->FBodySent});
    std::copy_n(transfer->FBody->data() + transfer->FBodySent, block, data);
    transfer->FBodySent += block;
    if (transfer->FOnBlock) {
        transfer->FOnBlock(transfer->FBodySent);
    }
    return block;
}

// libcurl calls this repeatedly during the transfer. Any change in the sum of downloaded and
// uploaded bytes restarts the stall clock. If the sum stays unchanged for FStall, returning
// nonzero makes libcurl abort, and FStalled tells Perform to report a timeout. With a 10000 ms
// stall and the sum stuck from second 2, the abort comes at the first call from second 12. Before
// any byte moves, the clock runs from the start of Perform.
int TCurlTransfer::OnTransferInfo(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                                  curl_off_t uploaded) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != transfer->FMoved) {
        transfer->FMoved = downloaded + uploaded;
        transfer->FLastMove = now;
        return 0;
    }
    if (now - transfer->FLastMove < transfer->FStall) {
        return 0;
    }
    transfer->FStalled = true;
    return 1;
}

// Marks that the request is going out, which AnswerUnreadable needs, and tells the caller the
// connection is up; CURL_PREREQFUNC_OK lets the request go on.
int TCurlTransfer::OnPrerequest(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    transfer->FRequestSent = true;
    if (transfer->FOnConnected) {
        transfer->FOnConnected();
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace zivovaduv
