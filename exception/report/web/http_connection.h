#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exception/report/web/curl_transfer.h"
#include "exception/report/web/http_response.h"

// A small browser for one site: GET and POST requests built from form fields and files,
// redirects followed by hand, cookies kept for the connection's life, and the last page kept
// so that the next request can copy the values of its forms.
namespace zivovaduv {

enum class TRequestKind : std::uint8_t { Get = 0, PostUrlEncoded = 1, PostMultipart = 2 };

// The steps a connection reports through Progress.
enum THTTPProgressStep : std::uint8_t {
    hpConnecting = 0,
    hpConnected = 1,
    hpLogin = 2,
    hpSelectProject = 3,
    hpSearching = 4,
    hpModifying = 5,
    hpSending = 6,
    hpSent = 7,
    hpDisconnecting = 8,
    hpDisconnected = 9,
};

// Largest occurrence counter of a report title; 0 means no limit.
void SetReportCounterLimit(std::int32_t limit);
std::int32_t ReportCounterLimit();

class THTTPConnectionBase {
  public:
    // Splits URL (its query dropped) and Proxy (no proxy when it starts with ":"). Nothing is
    // opened yet: use OpenHTTPConnection, so that Open's progress reaches subclasses.
    THTTPConnectionBase(std::string_view url, std::string_view proxy);
    // Releases the handles without reporting progress; call Close first to report it.
    virtual ~THTTPConnectionBase();
    THTTPConnectionBase(const THTTPConnectionBase&) = delete;
    THTTPConnectionBase& operator=(const THTTPConnectionBase&) = delete;

    // Does nothing more without libcurl (each request then fails); raises EZivovaDuvError
    // "Cannot create an HTTP connection with the host: %s" when libcurl gives no handle.
    virtual void Open();
    virtual void Close();
    virtual void Progress(std::uint8_t step, std::int32_t percent);

    // Empties the field and file lists; Page is relative to the site's folder.
    void StartRequest(std::string_view page, TRequestKind kind);
    void AddField(std::string_view name, std::string_view value);
    // Copy a value from the last page; nothing is added when the element is not there.
    void AddInputField(std::string_view name);
    void AddTextareaField(std::string_view name);
    void AddSelectedField(std::string_view name);
    void AddOptionByText(std::string_view name, std::string_view text);
    // "name=path".
    void AddFile(std::string_view line);

    // Clears Response, runs the request and fills Response. On success the connection keeps
    // a copy for the form operations. A failed request stores its error in Response only.
    bool Execute(THTTPResponse& response, bool reportProgress);

    // The last page's name equals Page (ignoring case; skipped when empty), its body holds
    // Contains and not NotContains (ignoring case; each skipped when empty).
    bool PageIs(std::string_view page, std::string_view contains,
                std::string_view notContains = {}) const;
    // The characters after Marker that follows the Occurrence-th (from 1) Anchor of the last
    // page, up to the first character that ends a link parameter. An empty Anchor starts at
    // the page's start.
    std::string ExtractAfter(std::string_view anchor, int occurrence,
                             std::string_view marker) const;
    // Adds the named input with its title's occurrence counter raised; false (nothing
    // added) when the counter has reached the limit.
    bool IncrementTitleCounter(std::string_view name);

    const THTTPResponse& LastResponse() const { return FResponse; }
    const std::string& Host() const { return FHost; }
    std::uint16_t Port() const { return FPort; }
    bool Secure() const { return FSecure; }
    const std::string& SitePath() const { return FSitePath; }
    bool ProxyInUse() const { return FProxyInUse; }
    const std::string& ProxyHost() const { return FProxyHost; }
    std::uint16_t ProxyPort() const { return FProxyPort; }

  private:
    bool RunPass(THTTPResponse& response, const std::string& objectName, bool reportProgress);

    std::unique_ptr<TCurlTransfer> FTransfer;
    std::string FSitePath;
    THTTPResponse FResponse;
    std::string FHost;
    std::uint16_t FPort = 80;
    std::string FPage;
    bool FSecure = false;
    std::string FUser;
    std::string FPassword;
    TRequestKind FKind = TRequestKind::Get;
    std::vector<std::pair<std::string, std::string>> FFiles;
    std::vector<std::pair<std::string, std::string>> FFields;
    bool FProxyInUse = false;
    std::string FProxyHost;
    std::uint16_t FProxyPort = 8080;
    std::string FProxyUser;
    std::string FProxyPassword;
};

// Constructs a connection and opens it.
template <class Connection, class... Args>
std::unique_ptr<Connection> OpenHTTPConnection(Args&&... args) {
    auto connection = std::make_unique<Connection>(std::forward<Args>(args)...);
    connection->Open();
    return connection;
}

}  // namespace zivovaduv
