#include "exception/report/web/curl_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "exception/capture/utils/strings.h"

namespace zivovaduv {

namespace {

// curl_global_init is not thread-safe; the first transfer of the process runs it once.
void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The old system gave up on a connection after a minute and on a silent peer after half
// of one.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 30;

std::string WithoutLineBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return std::string(line);
}

}  // namespace

TCurlTransfer::TCurlTransfer() {
    InitialiseCurl();
    FCurl = curl_easy_init();
    if (FCurl == nullptr) {
        return;
    }
    curl_easy_setopt(FCurl, CURLOPT_USERAGENT, "ZivovaDuv");
    curl_easy_setopt(FCurl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(FCurl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(FCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(FCurl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, FErrorBuffer);
    // Servers are checked against the system's certificates; SSL_CERT_FILE names another
    // store, as it does for every OpenSSL program.
    if (const char* store = std::getenv("SSL_CERT_FILE"); store != nullptr && *store != '\0') {
        curl_easy_setopt(FCurl, CURLOPT_CAINFO, store);
    }
    curl_easy_setopt(FCurl, CURLOPT_HEADERFUNCTION, &TCurlTransfer::OnHeader);
    curl_easy_setopt(FCurl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &TCurlTransfer::OnWrite);
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(FCurl, CURLOPT_READFUNCTION, &TCurlTransfer::OnRead);
    curl_easy_setopt(FCurl, CURLOPT_READDATA, this);
    curl_easy_setopt(FCurl, CURLOPT_PREREQFUNCTION, &TCurlTransfer::OnPrerequest);
    curl_easy_setopt(FCurl, CURLOPT_PREREQDATA, this);
}

TCurlTransfer::~TCurlTransfer() {
    if (FCurl != nullptr) {
        curl_easy_cleanup(FCurl);
    }
    curl_slist_free_all(FHeaders);
}

void TCurlTransfer::SetProxy(std::string_view text, std::string_view user,
                             std::string_view password, std::string_view targetHost) {
    const bool bypass = targetHost.find('.') == std::string_view::npos &&
                        targetHost.find(':') == std::string_view::npos;
    if (text.empty()) {
        curl_easy_setopt(FCurl, CURLOPT_PROXY, nullptr);
        return;
    }
    const std::string proxy = bypass ? "" : "http://" + std::string(text);
    curl_easy_setopt(FCurl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(FCurl, CURLOPT_PROXYUSERNAME, std::string(user).c_str());
    curl_easy_setopt(FCurl, CURLOPT_PROXYPASSWORD, std::string(password).c_str());
}

void TCurlTransfer::SetHeaders(const std::vector<std::string>& headers) {
    curl_slist_free_all(FHeaders);
    FHeaders = nullptr;
    for (const std::string& header : headers) {
        FHeaders = curl_slist_append(FHeaders, header.c_str());
    }
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
}

void TCurlTransfer::SetUploadBody(const std::string* body, std::size_t blockSize,
                                  std::function<void(std::size_t)> onBlock) {
    FBody = body;
    FBodySent = 0;
    FBlockSize = blockSize;
    FOnBlock = std::move(onBlock);
}

void TCurlTransfer::SetDownload(std::string* target, std::function<void(std::size_t)> onChunk) {
    FTarget = target;
    FOnChunk = std::move(onChunk);
}

void TCurlTransfer::SetOnConnected(std::function<void()> onConnected) {
    FOnConnected = std::move(onConnected);
}

int TCurlTransfer::Perform() {
    FStatusCode = 0;
    FStatusText.clear();
    FRawHeaders.clear();
    FLastLine.clear();
    FErrorBuffer[0] = '\0';
    FBodySent = 0;
    return curl_easy_perform(FCurl);
}

TInternetError TCurlTransfer::Error(int curlCode) const {
    const std::string description = FErrorBuffer[0] != '\0'
                                        ? FErrorBuffer
                                        : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    // Only the FTP dialogue explains a failure in its answer lines; an HTTP status line is
    // no explanation of a transfer that broke.
    std::string serverLine;
    if (FStatusCode == 0 && !FLastLine.empty() &&
        std::isdigit(static_cast<unsigned char>(FLastLine[0])) && FLastLine[0] >= '4') {
        serverLine = FLastLine;
    }
    return MapCurlError(curlCode, serverLine, description);
}

std::string TCurlTransfer::HeaderValue(std::string_view name) const {
    std::string_view headers = FRawHeaders;
    while (!headers.empty()) {
        const std::size_t end = headers.find("\r\n");
        const std::string_view line = headers.substr(0, end);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameText(Trim(line.substr(0, colon)), name)) {
            return Trim(line.substr(colon + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        headers.remove_prefix(end + 2);
    }
    return {};
}

std::size_t TCurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    const std::size_t length = size * count;
    const std::string line = WithoutLineBreak(std::string_view(data, length));
    // FTP answer lines start with their number, so only HTTP ever starts an answer here.
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer starts (after an interim one, too): forget the previous one's lines.
        transfer->FRawHeaders.clear();
        const std::size_t codeStart = line.find(' ');
        const std::size_t codeEnd =
            codeStart == std::string::npos ? std::string::npos : line.find(' ', codeStart + 1);
        const std::string code = codeStart == std::string::npos
                                     ? ""
                                     : line.substr(codeStart + 1, codeEnd == std::string::npos
                                                                      ? std::string::npos
                                                                      : codeEnd - codeStart - 1);
        transfer->FStatusCode = std::atoi(code.c_str());
        transfer->FStatusText = codeEnd == std::string::npos ? "" : line.substr(codeEnd + 1);
    }
    if (transfer->FStatusCode != 0) {
        transfer->FRawHeaders.append(data, length);
    }
    if (!line.empty()) {
        transfer->FLastLine = line;
    }
    return length;
}

std::size_t TCurlTransfer::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    const std::size_t length = size * count;
    if (transfer->FTarget != nullptr) {
        transfer->FTarget->append(data, length);
        if (transfer->FOnChunk) {
            transfer->FOnChunk(transfer->FTarget->size());
        }
    }
    return length;
}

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

int TCurlTransfer::OnPrerequest(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<TCurlTransfer*>(self);
    if (transfer->FOnConnected) {
        transfer->FOnConnected();
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace zivovaduv
