#include "exception/report/web/http_proxy.h"

#include <mutex>

#include "exception/report/web/web_url.h"

namespace zivovaduv {

namespace {

std::mutex proxyLock;
// Made on first use: the library may run before this file's static objects are
// constructed (an exception in a static initialiser of the program).
THTTPProxySettings& proxy() {
    static auto* value = new THTTPProxySettings;
    return *value;
}

}  // namespace

void SetHTTPProxy(std::string_view proxyURL, std::uint16_t port) {
    const TWebURLParts parts = SplitWebURL(proxyURL);
    std::lock_guard guard(proxyLock);
    proxy().Text = parts.Host.empty() ? "" : parts.Host + ":" + std::to_string(port);
}

void SetHTTPProxyAuth(std::string_view user, std::string_view password) {
    std::lock_guard guard(proxyLock);
    proxy().User = user;
    proxy().Password = password;
}

THTTPProxySettings HTTPProxy() {
    std::lock_guard guard(proxyLock);
    return proxy();
}

}  // namespace zivovaduv
