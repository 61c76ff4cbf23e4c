#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exception/report/web/curl_library.h"
#include "exception/report/web/internet_errors.h"

// One libcurl handle set up the way every web request of the library runs: HTTP/1.1, the
// agent "ZivovaDuv", no automatic redirects, the connect, stall and transfer deadlines of
// NetDeadlines, and the server's answer lines captured for the error texts.
namespace zivovaduv {

struct THTTPStatusLine {
    // 0 when the code cannot be read as a number.
    std::int32_t Code = 0;
    std::string Text;
};

// An HTTP answer's status line ("HTTP/1.1 200 OK"); none for a line that is no status line.
std::optional<THTTPStatusLine> ParseHTTPStatusLine(std::string_view line);

// The value of the header Name (in any case) in Headers; empty when absent. Lines end in
// CR LF, or in LF alone as some servers end them.
std::string FindHeaderValue(std::string_view headers, std::string_view name);

class TCurlTransfer {
  public:
    TCurlTransfer();
    ~TCurlTransfer();
    TCurlTransfer(const TCurlTransfer&) = delete;
    TCurlTransfer& operator=(const TCurlTransfer&) = delete;

    // False when libcurl is missing or could not give a handle.
    bool Valid() const { return FCurl != nullptr; }

    // One option of the handle, of a valid transfer.
    template <typename T>
    void SetOption(CURLoption option, T value) {
        FCurlRoutines->EasySetopt(FCurl, option, value);
    }

    // Proxy Text ("host:port", empty for the system's setting); names without a dot, like
    // "localhost", bypass it.
    void SetProxy(std::string_view text, std::string_view user, std::string_view password,
                  std::string_view targetHost);
    // Request headers, replacing earlier ones.
    void SetHeaders(const std::vector<std::string>& headers);
    // The body to send, handed over in blocks of BlockSize; OnBlock gets the bytes handed
    // over so far after each block.
    void SetUploadBody(const std::string* body, std::size_t blockSize,
                       std::function<void(std::size_t)> onBlock);
    // Where the answer goes; OnChunk runs after each piece with the target's length.
    void SetDownload(std::string* target, std::function<void(std::size_t)> onChunk);
    // Runs once the connection is up, before the request is sent.
    void SetOnConnected(std::function<void()> onConnected);

    // 0 (CURLE_OK) on success.
    int Perform();
    TInternetError Error(int curlCode) const;
    // True when the request went out and the transfer ended because the server's answer could
    // not be read as one: its status is not a number.
    bool AnswerUnreadable(int curlCode) const;

    // Of the last answer: status, its text, every header line and one header's value.
    std::int32_t StatusCode() const { return FStatusCode; }
    const std::string& StatusText() const { return FStatusText; }
    const std::string& RawHeaders() const { return FRawHeaders; }
    std::string HeaderValue(std::string_view name) const;
    // The server's last answer line (FTP replies included), without its line break.
    const std::string& LastResponseLine() const { return FLastLine; }

  private:
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnRead(char* data, std::size_t size, std::size_t count, void* self);
    static int OnPrerequest(void* self, char*, char*, int, int);
    // Ends the transfer once no byte has moved either way for the stall time.
    static int OnTransferInfo(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                              curl_off_t uploaded);

    const TCurlRoutines* FCurlRoutines = nullptr;
    CURL* FCurl = nullptr;
    curl_slist* FHeaders = nullptr;
    char FErrorBuffer[256] = {};

    const std::string* FBody = nullptr;
    std::size_t FBodySent = 0;
    std::size_t FBlockSize = 4096;
    std::function<void(std::size_t)> FOnBlock;
    std::string* FTarget = nullptr;
    std::function<void(std::size_t)> FOnChunk;
    std::function<void()> FOnConnected;

    bool FRequestSent = false;
    std::chrono::milliseconds FStall{0};
    curl_off_t FMoved = 0;
    std::chrono::steady_clock::time_point FLastMove;
    bool FStalled = false;
    std::int32_t FStatusCode = 0;
    std::string FStatusText;
    std::string FRawHeaders;
    std::string FLastLine;
};

}  // namespace zivovaduv
