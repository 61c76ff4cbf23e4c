#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The proxy every web upload of the process goes through, set from the options before each
// send.
namespace zivovaduv {

struct THTTPProxySettings {
    std::string Text;  // host, ":" and port; empty for no proxy
    std::string User;
    std::string Password;
};

// An empty or host-less address means no proxy.
void SetHTTPProxy(std::string_view proxyURL, std::uint16_t port);
void SetHTTPProxyAuth(std::string_view user, std::string_view password);
THTTPProxySettings HTTPProxy();

}  // namespace zivovaduv
