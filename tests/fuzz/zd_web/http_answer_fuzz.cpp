#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exception/base/utils/strings.h"
#include "exception/report/web/curl_transfer.h"
#include "exception/report/web/http_redirect.h"

namespace {

using namespace zivovaduv;

bool HasLineBreak(std::string_view text) {
    return text.find('\n') != std::string_view::npos;
}

// A page as the connection asks for it: a folder that is empty or ends in "/", a file
// without "/" or "?", a query that is empty or starts with "?".
bool WellFormed(const TPageText& page) {
    return (page.Folder.empty() || page.Folder.back() == '/') &&
           page.File.find_first_of("/?") == std::string::npos &&
           (page.Query.empty() || page.Query.front() == '?');
}

}  // namespace

// A web server's answer lines are outside data: every line reads without fault, header
// values come back trimmed and on one line, and wherever a redirect points, the next page
// is one the connection can ask for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view headers(reinterpret_cast<const char*>(data), size);
    std::string_view rest = headers;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        const auto status = ParseHTTPStatusLine(line);
        if (status.has_value() != line.starts_with("HTTP/")) {
            std::abort();
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    for (const char* name : {"Location", "Refresh", "Content-Length", "location"}) {
        const std::string value = FindHeaderValue(headers, name);
        if (HasLineBreak(value) || value != Trim(value) ||
            headers.find(value) == std::string_view::npos) {
            std::abort();
        }
    }
    const TPageText start = SplitPage("/bugs/enter_bug.cgi?product=PedidosK");
    for (const std::int32_t code : {200, 301, 302, 303, 404}) {
        const THTTPRedirect redirect = FindRedirect(code, headers);
        if (HasLineBreak(redirect.Location) || (redirect.Repeat && redirect.Location.empty()) ||
            (code == 404 && (!redirect.Location.empty() || redirect.StatusCode != 404))) {
            std::abort();
        }
        if (redirect.Location.empty()) {
            continue;
        }
        const TPageText next = FollowRedirect(start, redirect.Location);
        if (!WellFormed(next) ||
            (redirect.Location.find("://") != std::string::npos && next.Folder.front() != '/')) {
            std::abort();
        }
    }
    return 0;
}
